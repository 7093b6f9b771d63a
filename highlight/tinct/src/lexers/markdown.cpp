#include <tinct/markdown.h>

#include <map>

#include "lexers/common.h"

namespace tinct {
namespace {

constexpr TByteSet InlineStarts = LineBreaks | "!*<[\\_`|~";
constexpr TByteSet Backquotes = "`";
constexpr size_t NotFound = std::string_view::npos;

size_t RunLength(std::string_view text) { return std::min(text.find_first_not_of(text[0]), text.size()); }

bool IsHeading(std::string_view text) {
  const size_t level = text.starts_with('#') ? RunLength(text) : 0;
  return level >= 1 && level <= 6 && (level == text.size() || Blanks.Contains(text[level]));
}

// A thematic break, or what underlines a heading.
bool IsRule(std::string_view text) {
  if (text.empty() || !kiv::Contains("*-=_", text[0])) return false;
  return std::ranges::count(text, text[0]) > 2 &&
         text.find_first_not_of(std::string{text[0], ' ', '\t'}) == NotFound;
}

bool SkipListMarker(TByteScanner& in) {
  const size_t digits = in.CountWhile(Digits);
  const bool isMarker = digits == 0 ? in.AtAnyOf("*+-") : digits <= 9 && in.AtAnyOf(").", digits);
  if (!isMarker || !in.In(Blanks, digits + 1)) return false;
  in.Advance(digits + 1);
  return true;
}

// Scans what is left of one line.
class TInlineLexer {
 public:
  explicit TInlineLexer(TByteScanner& scanner)
      : FIn(scanner), FLine(FIn.Source.substr(0, FIn.Cursor + FIn.CountUntil(LineBreaks))) {}

  void Run() {
    while (FIn.Cursor < FLine.size()) FIn.Emit(Scan());
  }

 private:
  struct TRun {
    size_t Start;
    size_t Length;
  };

  TSyntaxHighlightKind Scan() {
    if (FIn.At("\\") && FIn.In(Punctuation, 1)) {
      FIn.Advance(2);
      return shkEscape;
    }
    if (FIn.At("`")) return ScanCodeSpan();
    if (FIn.At("*") || (FIn.At("_") && !FIn.In(Alphanumerics, -1))) return ScanEmphasis();
    if (FIn.At("~~")) return ScanEnclosed("~~", shkComment);
    if (FIn.At("[[")) return ScanEnclosed("]]", shkKey);
    if (FIn.SkipOneOf({"[", "!["})) return ScanLink();
    if (FIn.At("<") && (FIn.AtAnyOf("!/", 1) || FIn.In(Letters, 1))) return ScanTag();
    if (FIn.Skip("|")) return shkSymbol;
    FIn.Advance();
    FIn.SkipUntil(InlineStarts);
    return shkDefault;
  }

  // A search that has failed would fail again further on, so it is not repeated.
  size_t Find(std::string_view closer, size_t from) {
    const auto failure = FFailures.find(closer);
    if (failure != FFailures.end() && failure->second <= from) return NotFound;
    const size_t found = FLine.find(closer, from);
    if (found == NotFound) FFailures[closer] = from;
    return found;
  }

  bool SkipThrough(std::string_view closer) {
    const size_t found = Find(closer, FIn.Cursor);
    if (found != NotFound) FIn.Cursor = found + closer.size();
    return found != NotFound;
  }

  // The opener is as long as the closer, and stays plain if that is missing.
  TSyntaxHighlightKind ScanEnclosed(std::string_view closer, TSyntaxHighlightKind kind) {
    FIn.Advance(closer.size());
    return SkipThrough(closer) ? kind : shkDefault;
  }

  // The start of any later run that is at least as long closes it.
  TSyntaxHighlightKind ScanCodeSpan() {
    const size_t length = FIn.CountWhile(Backquotes);
    FIn.Advance(length);
    if (LongestBackquotesAhead() < length) return shkDefault;
    for (size_t run = 0; run < length; FIn.Advance(run)) {
      FIn.SkipUntil(Backquotes);
      for (run = 0; run < length && FIn.In(Backquotes, run);) ++run;
    }
    return shkString;
  }

  // The line is read once, from its end, so that runs of many different lengths do not each search it.
  size_t LongestBackquotesAhead() {
    if (FLongestRuns.empty()) {
      FLongestRuns.push_back({FLine.size(), 0});
      for (size_t at = FLine.size(), run = 0; at-- > FIn.Cursor;) {
        run = FLine[at] == '`' ? run + 1 : 0;
        if (run > FLongestRuns.back().Length) FLongestRuns.push_back({at, run});
      }
    }
    while (FLongestRuns.back().Start < FIn.Cursor) FLongestRuns.pop_back();
    return FLongestRuns.back().Length;
  }

  TSyntaxHighlightKind ScanEmphasis() {
    const std::string_view run = FIn.Rest().substr(0, RunLength(FIn.Rest().substr(0, 3)));
    FIn.Advance(run.size());
    const size_t found = FIn.In(WhiteSpace) ? NotFound : Find(run, FIn.Cursor + 1);
    if (found == NotFound || Blanks.Contains(FLine[found - 1])) return shkDefault;
    FIn.Cursor = found + run.size();
    return run.size() == 1 ? shkAttribute : shkKeyword;
  }

  TSyntaxHighlightKind ScanLink() {
    if (!SkipThrough("]")) return shkDefault;
    FIn.Emit(shkKey);
    if (FIn.At("(") && !SkipThrough(")")) FIn.LineEnd();
    return shkString;
  }

  TSyntaxHighlightKind ScanTag() {
    if (ScanEnclosed(">", shkDirective) == shkDefault) return shkDefault;
    return kiv::Contains(FIn.Passed(), "://") || FIn.Passed().starts_with("<mailto:") ? shkString
                                                                                      : shkDirective;
  }

  TByteScanner& FIn;
  std::string_view FLine;                        // The source up to the end of this line.
  std::map<std::string_view, size_t> FFailures;  // From where on each closer is known to be absent.
  std::vector<TRun> FLongestRuns;                // Of backquotes; each is longer than any that starts later.
};

class TLexer {
 public:
  TSyntaxHighlightKind operator()(TByteScanner& in) {
    if (in.SkipWhile(LineBreaks)) return shkDefault;
    const std::string_view line = in.Rest().substr(0, in.CountUntil(LineBreaks));
    const std::string_view text = kiv::TrimLeft(line);
    const size_t indent = line.size() - text.size();
    if (const TSyntaxHighlightKind kind = KindOfWholeLine(indent < 4 ? text : ""); kind != shkDefault) {
      in.LineEnd();
      return kind;
    }

    if (indent >= 4 || !text.starts_with('#')) in.Advance(indent);
    in.Emit(shkDefault);
    if (SkipLineComment(in, ">")) return shkComment;
    if (SkipListMarker(in)) {
      in.Emit(shkSymbol);
      in.SkipWhile(Blanks);
      in.Emit(shkDefault);
      in.SkipOneOf({"[ ]", "[x]", "[X]"});
      in.Emit(shkSymbol);
    }
    TInlineLexer(in).Run();
    return shkDefault;
  }

 private:
  // Takes a line without its indentation; shkDefault if it is not one token.
  TSyntaxHighlightKind KindOfWholeLine(std::string_view text) {
    if (!FFence.empty()) {
      if (kiv::TrimRight(text) == FFence) FFence = {};
      return shkRawString;
    }
    if (text.starts_with("```") || text.starts_with("~~~")) {
      FFence = text.substr(0, RunLength(text));
      return shkRawString;
    }
    return IsHeading(text) ? shkSection : IsRule(text) ? shkSymbol : shkDefault;
  }

  std::string_view FFence;  // That opened the code block which we are in.
};

}  // namespace

void TMarkdownSyntaxHighlighter::DoExecute(std::string_view source) { Start(source).Run(TLexer()); }

}  // namespace tinct
