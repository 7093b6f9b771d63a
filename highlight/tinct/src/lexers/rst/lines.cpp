// The lines of reStructuredText. Each is either one token as a whole, or a marker followed by inline markup.
// A directive, a comment or a paragraph that ends in "::" opens a block, which takes the lines that are
// indented further.

#include <tinct/rst.h>
#include <tinct/table.h>

#include "lexers/rst/inline.h"

namespace tinct {
namespace {

// Limits how far FieldMarkerLength() looks for the second colon, so a long line that merely starts
// with ":" is not searched to its end.
constexpr size_t MaxFieldNameLength = 80;
constexpr size_t MaxDirectiveLength = 60;

constexpr std::string_view PathDirectives =
    "code code-block sourcecode image figure include literalinclude highlight raw";
constexpr std::string_view LiteralDirectives =
    "code code-block sourcecode math raw parsed-literal csv-table doctest testcode testoutput literalinclude "
    "include highlight "
    "productionlist";

// The colon is included for names such as "py:function".
constexpr TByteSet DirectiveBytes = WordBytes | "+-.:";
// Blanks are included, so "=== ===" is a border just like "+---+---+".
constexpr TByteSet BorderBytes = TByteSet::Range(0, ' ') | "+-=";

std::string_view LineAt(const TByteScanner& in, size_t offset = 0) {
  return in.Rest(offset).substr(0, in.CountUntil(LineBreaks, offset));
}

// The end of the text separates as well, so a marker may stand alone on its line, and positions
// past the end are allowed.
bool SeparatesAt(std::string_view text, size_t position) {
  return position >= text.size() || Blanks.Contains(text[position]);
}

// The callers pass the line with its indentation, so an indented row of signs fails on its leading
// blank.
bool IsAdornment(std::string_view line) {
  line = kiv::TrimRight(line);
  return line.size() >= 2 && Punctuation.Contains(line[0]) && line.find_first_not_of(line[0]) == line.npos;
}

bool IsTableBorder(std::string_view text) {
  return text.size() > 2 && std::ranges::all_of(text, [](char c) { return BorderBytes.Contains(c); });
}

// These give the length of what opens the text, or 0.
size_t FieldMarkerLength(std::string_view text) {
  if (!text.starts_with(':') || SeparatesAt(text, 1)) return 0;
  const size_t colon = text.substr(0, MaxFieldNameLength + 1).find(':', 1);
  // In ":date: x" the second colon is at 5 and the result is 6. In ":ref:`x`" no blank follows the
  // colon, so the result is 0 and the role is left to the inline scanner.
  return colon != text.npos && colon > 1 && !SeparatesAt(text, colon - 1) && SeparatesAt(text, colon + 1)
             ? colon + 1
             : 0;
}

// A bullet, or an enumerator such as "1.", "a)" or "(#)".
size_t ListMarkerLength(std::string_view text) {
  // The text must not be empty; ScanLine() has returned for blank lines before it calls this.
  if (kiv::Contains("*+-", text[0])) return SeparatesAt(text, 1) ? 1 : 0;
  const bool enclosed = text.starts_with('(');
  const std::string_view rest = text.substr(enclosed ? 1 : 0);
  const bool isSingle = rest.starts_with('#') || (!rest.empty() && Letters.Contains(rest[0]));
  // Text of digits alone gives npos, which the limit of 9 rejects. For "(12) x" the length is 2,
  // the byte behind it is ")", and the result is 4 with both parentheses.
  const size_t length = isSingle ? 1 : rest.find_first_not_of("0123456789");
  if (length == 0 || length > 9 || length >= rest.size() ||
      !kiv::Contains(enclosed ? ")" : ").", rest[length]))
    return 0;
  return SeparatesAt(rest, length + 1) ? length + (enclosed ? 2 : 1) : 0;
}

// "_name:" or "_`name`:"
size_t TargetLength(std::string_view text) {
  if (text.starts_with("_`")) {
    const size_t closer = text.find("`:", 2);
    return closer != text.npos ? closer + 2 : 0;
  }
  // A colon inside the name is passed over: in "_a:b: x" the one at 2 has "b" behind it, so the
  // one at 4 ends the target and the result is 5.
  size_t colon = text.starts_with('_') ? text.find(':') : text.npos;
  while (colon != text.npos && !SeparatesAt(text, colon + 1)) colon = text.find(':', colon + 1);
  return colon != text.npos ? colon + 1 : 0;
}

size_t EnclosedLength(std::string_view text, char open, char close) {
  // The search starts at 1 because both signs may be the same, as in "|name|", where the opener
  // would otherwise find itself.
  const size_t closer = text.starts_with(open) ? text.find(close, 1) : text.npos;
  return closer != text.npos ? closer + 1 : 0;
}

// The "name" of "name:: argument"; empty if the text is no directive.
std::string_view DirectiveName(std::string_view text) {
  // Tries ever longer names until "::" and a separator follow. "py:function:: f" passes its single
  // colon and gives the first 11 bytes.
  for (size_t length = 1;
       length <= std::min(MaxDirectiveLength, text.size()) && DirectiveBytes.Contains(text[length - 1]);
       ++length) {
    if (text.substr(length).starts_with("::") && SeparatesAt(text, length + 2)) return text.substr(0, length);
  }
  return {};
}

// Takes the source line by line. The state describes the block opened last, and each line is
// judged against it before it is looked at for markup of its own.
class TLexer {
 public:
  TSyntaxHighlightKind operator()(TByteScanner& in) {
    if (in.SkipLineBreak()) {
      // More line breaks directly after the first mean an empty line, which ends the options of a
      // directive but not its block.
      if (in.SkipWhile(LineBreaks)) FOptionsAllowed = false;
      return shkDefault;
    }
    // ScanLine() may emit the front of the line itself, so it has to run before the rest is
    // passed; its result applies to that rest alone.
    const TSyntaxHighlightKind kind = ScanLine(in);
    in.LineEnd();
    return kind;
  }

 private:
  // Returns the kind of whatever it leaves of the line.
  TSyntaxHighlightKind ScanLine(TByteScanner& in) {
    const std::string_view line = LineAt(in);
    const std::string_view text = kiv::TrimLeft(line);
    const size_t indent = line.size() - text.size();
    if (text.empty()) {
      FOptionsAllowed = false;
      return shkDefault;
    }
    // Only deeper lines belong to the block. The first line with text at the same or a smaller
    // indentation falls through, and the assignments below replace the old block.
    if (FBlockKind != shkDefault && indent > FBlockIndent) return ScanBlockLine(in, indent, text);

    const bool isExplicit = text.starts_with("..") && SeparatesAt(text, 2);
    // Explicit markup is excepted because ".. note::" also ends in "::", yet its body is no
    // literal text unless ScanDirective() says so.
    FBlockKind = !isExplicit && kiv::TrimRight(text).ends_with("::") ? shkRawString : shkDefault;
    FBlockIndent = indent;
    FOptionsAllowed = false;
    // Has to precede the adornment test, which a lone ".." would pass.
    if (isExplicit) return ScanExplicitMarkup(in, indent);
    if (IsAdornment(line) || IsTableBorder(text)) return shkSymbol;
    // Looks at the following line, past a line break of two bytes or one. With "Title" above
    // "=====", this line is shkSection, and the next call finds the adornment by itself.
    if (IsAdornment(LineAt(in, line.size() + (in.At("\r\n", line.size()) ? 2 : 1)))) return shkSection;
    if (text.starts_with(">>> ") || kiv::TrimRight(text) == ">>>") return shkRawString;

    in.Advance(indent);
    // At most one of the two markers can match, since only a field starts with a colon. Both tests
    // use the text as it was before the cursor moved.
    if (const size_t length = ListMarkerLength(text)) TakeRstToken(in, length, shkSymbol);
    if (const size_t length = FieldMarkerLength(text)) TakeRstToken(in, length, shkAttribute);
    ScanRstInline(in);
    return shkDefault;
  }

  TSyntaxHighlightKind ScanBlockLine(TByteScanner& in, size_t indent, std::string_view text) {
    const size_t optionLength = FOptionsAllowed ? FieldMarkerLength(text) : 0;
    // The first line that is no option clears the flag for the rest of the block, so a later ":a:
    // b" in a code block is part of the code.
    FOptionsAllowed = optionLength != 0;
    if (!FOptionsAllowed) return FBlockKind;
    in.Advance(indent);
    TakeRstToken(in, optionLength, shkAttribute);
    return shkDefault;
  }

  // A line that starts with "..": a footnote, a target, a substitution, a directive, or else a comment.
  TSyntaxHighlightKind ScanExplicitMarkup(TByteScanner& in, size_t indent) {
    const size_t dots = 2 + in.CountWhile(Blanks, indent + 2);
    const std::string_view body = LineAt(in, indent + dots);
    const size_t footnote = EnclosedLength(body, '[', ']');
    const size_t target = TargetLength(body);
    // At most one of the three is not 0, since they start with "[", "_" and "|", so the maximum
    // picks the one that matched.
    const size_t label = std::max({footnote, target, EnclosedLength(body, '|', '|')});
    // Storing the kind as well makes the deeper lines below part of the comment.
    if (label == 0 && DirectiveName(body).empty()) return FBlockKind = shkComment;

    in.Advance(indent);
    if (label == 0) return ScanDirective(in, dots);
    TakeRstToken(in, dots + label, shkKey);
    if (target != 0) return shkString;
    in.SkipWhile(Blanks);
    // A substitution such as ".. |logo| image:: a.png" has its directive after the label, with the
    // dots already emitted, hence the offset 0.
    if (footnote == 0 && !DirectiveName(LineAt(in)).empty()) return ScanDirective(in, 0);
    ScanRstInline(in);
    return shkDefault;
  }

  TSyntaxHighlightKind ScanDirective(TByteScanner& in, size_t nameOffset) {
    const std::string name = kiv::LowerCase(DirectiveName(LineAt(in, nameOffset)));
    // The dots, the name and its "::" form one token; the 2 stands for the colons.
    TakeRstToken(in, nameOffset + name.size() + 2, shkDirective);
    FOptionsAllowed = WordsContain(LiteralDirectives, name);
    // For other directives the kind remains the shkDefault set by ScanLine(), so their bodies are
    // scanned like ordinary lines and their options are found as fields there.
    if (FOptionsAllowed) FBlockKind = shkRawString;
    if (WordsContain(PathDirectives, name)) return shkString;
    ScanRstInline(in);
    return shkDefault;
  }

  TSyntaxHighlightKind FBlockKind = shkDefault;  // Of the open block's lines; shkDefault outside one.
  size_t FBlockIndent = 0;                       // Of the line that opened it.
  bool FOptionsAllowed = false;                  // Its body has not begun yet.
};

}  // namespace

void TRstSyntaxHighlighter::DoExecute(std::string_view source) { Start(source).Run(TLexer()); }

}  // namespace tinct
