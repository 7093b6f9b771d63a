// Inline markup of reStructuredText. It starts only after white space or an opening sign, ends only before
// white space or a closing sign, and has no blank just inside either end.

#include "lexers/rst/inline.h"

#include <map>
#include <optional>

namespace tinct {
namespace {

constexpr size_t MaxRoleLength = 40;
constexpr size_t MaxLabelLength = 40;

constexpr TByteSet BeforeMarkup = WhiteSpace | "\"'(-/:<[{";
constexpr TByteSet AfterMarkup = WhiteSpace | "!\"'),-./:;>?\\]}";
constexpr TByteSet RoleBytes = WordBytes | "+-.:";
constexpr TByteSet LabelBytes = WordBytes | "#*-.";
constexpr TByteSet UrlEnds = WhiteSpace | "<>`";
constexpr TByteSet NameBytes = Alphanumerics | HighBytes;

// Positions count from the start of the source.
class TInlineLexer {
 public:
  explicit TInlineLexer(TByteScanner& in)
      : FIn(in), FLine(in.Source.substr(0, in.Cursor + in.CountUntil(LineBreaks))) {}

  void Run() {
    while (FIn.Cursor < FLine.size()) Step();
  }

 private:
  // Where a closer ends, and where the "_" or role that may follow it does.
  struct TCloser {
    size_t End;
    size_t SuffixEnd;
  };

  void Step() {
    if (FIn.At("\\") && IsSolid(Here(1)) && !FIn.In(HighBytes, 1)) return Take(Here(2), shkEscape);
    if (Opens("``")) return Enclosed("``", "``", shkString);
    if (Opens("**")) return Enclosed("**", "**", shkKeyword);
    if (Opens("*")) return Enclosed("*", "*", shkAttribute);
    if (Opens("`")) return Interpreted();
    if (Opens("_`")) return Enclosed("_`", "`", shkKey);
    if (FIn.At("|")) return Bar();
    if (CanStart() && (TryRole() || TryFootnote() || TryUrl())) return;
    if (FIn.In(Alphanumerics)) return Word();
    FIn.Unknown();
  }

  size_t Here(size_t offset = 0) const { return FIn.Cursor + offset; }
  char Byte(size_t position) const { return position < FLine.size() ? FLine[position] : '\0'; }
  bool CanStart() const { return FIn.Cursor == 0 || FIn.In(BeforeMarkup, -1); }
  bool CanEnd(size_t position) const {
    return position >= FLine.size() || AfterMarkup.Contains(FLine[position]);
  }
  bool IsSolid(size_t position) const { return position < FLine.size() && !Blanks.Contains(FLine[position]); }
  bool Opens(std::string_view opener) const {
    return FIn.At(opener) && CanStart() && IsSolid(Here(opener.size()));
  }
  void Take(size_t end, TSyntaxHighlightKind kind) { TakeRstToken(FIn, end - FIn.Cursor, kind); }

  size_t AfterUnderscores(size_t position) const {
    if (Byte(position) != '_') return position;
    return position + (Byte(position + 1) == '_' ? 2 : 1);
  }

  // The end of a ":role:" at `start` that satisfies `fits`; `start` itself if there is none.
  size_t RoleEnd(size_t start, auto fits) const {
    if (Byte(start) != ':') return start;
    for (size_t at = start + 1; at <= start + MaxRoleLength && RoleBytes.Contains(Byte(at)); ++at) {
      if (Byte(at + 1) == ':' && fits(at + 2)) return at + 2;
    }
    return start;
  }

  size_t SuffixEnd(std::string_view closer, size_t end) const {
    if (closer != "`" && closer != "|") return end;
    if (closer == "|" || Byte(end) == '_') return AfterUnderscores(end);
    return RoleEnd(end, [this](size_t roleEnd) { return CanEnd(roleEnd); });
  }

  // A search that has failed would fail again further on, so it is not repeated.
  std::optional<TCloser> FindCloser(std::string_view closer, size_t from) {
    const auto failure = FFailures.find(closer);
    if (failure != FFailures.end() && failure->second <= from) return std::nullopt;
    for (size_t at = FLine.find(closer, from); at != FLine.npos; at = FLine.find(closer, at + 1)) {
      if (kiv::Contains(" \t\\", FLine[at - 1])) continue;
      const size_t end = at + closer.size();
      if (const size_t suffixEnd = SuffixEnd(closer, end); CanEnd(suffixEnd)) return TCloser{end, suffixEnd};
      if (CanEnd(end)) return TCloser{end, end};
    }
    FFailures[closer] = from;
    return std::nullopt;
  }

  void Enclosed(std::string_view opener, std::string_view closer, TSyntaxHighlightKind kind) {
    if (const auto found = FindCloser(closer, Here(opener.size() + 1))) return Take(found->SuffixEnd, kind);
    FIn.Advance(opener.size());
  }

  // `text`, `reference`_ or `text`:role:
  void Interpreted() {
    const auto found = FindCloser("`", Here(2));
    if (!found) return FIn.Advance();
    if (found->SuffixEnd > found->End && Byte(found->End) == '_') return Take(found->SuffixEnd, shkKey);
    Take(found->End, shkString);
    if (found->SuffixEnd > found->End) Take(found->SuffixEnd, shkDirective);
  }

  void Bar() {
    const auto found = Opens("|") ? FindCloser("|", Here(2)) : std::nullopt;
    Take(found ? found->SuffixEnd : Here(1), found ? shkKey : shkSymbol);
  }

  // :role:`text`
  bool TryRole() {
    const size_t roleEnd = RoleEnd(Here(), [this](size_t end) { return Byte(end) == '`'; });
    const auto found = roleEnd > Here() && IsSolid(roleEnd + 1) ? FindCloser("`", roleEnd + 2) : std::nullopt;
    if (!found) return false;
    Take(roleEnd, shkDirective);
    Take(found->SuffixEnd, shkString);
    return true;
  }

  // [label]_
  bool TryFootnote() {
    const size_t length = FIn.At("[") ? FIn.CountWhile(LabelBytes, 1) : 0;
    if (length == 0 || length > MaxLabelLength || !FIn.At("]_", 1 + length) || !CanEnd(Here(length + 3)))
      return false;
    Take(Here(length + 3), shkKey);
    return true;
  }

  bool TryUrl() {
    if (!FIn.At("https://") && !FIn.At("http://") && !FIn.At("mailto:")) return false;
    Take(Here(FIn.CountUntil(UrlEnds)), shkString);
    return true;
  }

  // Plain, unless underscores make it a reference.
  void Word() {
    size_t length = FIn.CountWhile(NameBytes);
    while (FIn.AtAnyOf("+-._", length) && FIn.In(Alphanumerics, length + 1))
      length += 1 + FIn.CountWhile(NameBytes, length + 1);
    const size_t end = AfterUnderscores(Here(length));
    if (end > Here(length) && CanStart() && CanEnd(end)) return Take(end, shkKey);
    FIn.Advance(length);
  }

  TByteScanner& FIn;
  std::string_view FLine;                        // The source up to the end of this line.
  std::map<std::string_view, size_t> FFailures;  // From where on each closer is known to be absent.
};

}  // namespace

void TakeRstToken(TByteScanner& in, size_t length, TSyntaxHighlightKind kind) {
  in.Emit(shkDefault);
  in.Advance(length);
  in.Emit(kind);
}

void ScanRstInline(TByteScanner& in) { TInlineLexer(in).Run(); }

}  // namespace tinct
