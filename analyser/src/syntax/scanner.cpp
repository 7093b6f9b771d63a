/*
 * Cuts a text into tokens whose Text is a view into it, so the text must outlive them. Next()
 * skips blanks, lets the first characters choose a scan method, and takes as the token whatever
 * that method moved FOffset over. Advance() keeps the line count, so code that adds to FOffset
 * directly may do so only over characters known not to be line breaks. FPrevious carries the kind
 * of the last token from Next() that was no comment, because a dot changes how the next word is
 * read.
 */
#include "syntax/scanner.h"

#include <algorithm>
#include <array>
#include <vector>

#include <kiv/core/text.h>
#include <kivsonar/limits.h>

#include "syntax/sourceerror.h"

namespace kivsonar {
namespace {

bool IsWordStart(char c) { return kiv::IsAsciiAlpha(c) || c == '_' || static_cast<uint8_t>(c) >= 0x80; }
bool IsWordPart(char c) { return IsWordStart(c) || kiv::IsAsciiDigit(c); }
bool IsDigitPart(char c) { return kiv::IsAsciiDigit(c) || c == '_'; }
bool IsHexPart(char c) { return kiv::IsAsciiHexDigit(c) || c == '_'; }
// Control characters count as blanks, except NUL, which belongs in no text.
bool IsBlank(char c) { return c != '\0' && static_cast<uint8_t>(c) <= ' '; }
bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

struct TSpelled {
  std::string_view Text;
  TTokenKind Kind;
};

// The keywords and symbols that start with a character, the longer symbols first.
const std::vector<TSpelled>& StartingWith(char first) {
  static const auto table = [] {
    std::array<std::vector<TSpelled>, 256> lists;
    // Other spellings of the brackets. They go in before the loop so that they are tried before
    // "(" and "."; otherwise "(." would be read as two tokens.
    lists['('].push_back({"(.", tkOpenBracket});
    lists['.'].push_back({".)", tkCloseBracket});
    // The kinds from tkAssign to tkXor have a fixed spelling. Their order puts ":=" before ":" and
    // "<=" before "<", which ScanSymbol() needs because it takes the first match.
    for (int ordinal = tkAssign; ordinal <= tkXor; ++ordinal) {
      const auto kind = static_cast<TTokenKind>(ordinal);
      lists[Spelling(kind)[0]].push_back({Spelling(kind), kind});
    }
    return lists;
  }();
  return table[static_cast<uint8_t>(kiv::LowerCase(first))];
}

[[noreturn]] void Fail(const std::string& message, const TKivSonarToken& start) {
  throw ESourceError(dkScan, message, start.Line, start.Column);
}

}  // namespace

TScanner::TScanner(std::string_view text) : FText(text) {
  constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
  if (FText.starts_with(ByteOrderMark)) FText.remove_prefix(ByteOrderMark.size());
}

void TScanner::Advance() {
  const char left = FText[FOffset++];
  // In CR LF the CR is passed over without counting, as the LF behind it counts the line; a lone
  // CR counts by itself.
  if (left == '\n' || (left == '\r' && Peek() != '\n')) {
    ++FLine;
    FLineStart = FOffset;
  }
}

void TScanner::AdvanceTo(size_t offset) {
  while (FOffset < offset) Advance();
}

template <class TPredicate>
void TScanner::SkipWhile(TPredicate matches) {
  while (!AtEnd() && matches(FText[FOffset])) Advance();
}

TKivSonarToken TScanner::StartToken() const {
  // Columns count bytes from 1, so the first byte of a line, where FOffset equals FLineStart, has
  // column 1. Large ones stop at MaxTokenColumn.
  return {.Line = FLine,
          .Column = static_cast<int32_t>(std::min<size_t>(FOffset - FLineStart + 1, MaxTokenColumn))};
}

bool TScanner::AtComment() const {
  return Peek() == '{' || (Peek() == '(' && Peek(1) == '*') || (Peek() == '/' && Peek(1) == '/');
}

TKivSonarToken TScanner::Next() {
  SkipWhile(IsBlank);
  if (AtComment()) return ScanComment();
  TKivSonarToken token = StartToken();
  if (AtEnd()) return token;

  const bool escaped = Peek() == '&' && IsWordStart(Peek(1));
  // The "&" stays out of Text, so "&begin" gives the name "begin", but the token's column is that
  // of the "&".
  if (escaped) Advance();
  const size_t start = FOffset;
  const char first = Peek();
  if (IsWordStart(first)) {
    const TTokenKind kind = ScanWord();
    // After a dot a keyword is a member name, as in "Node.End".
    token.Kind = escaped || FPrevious == tkDot ? tkIdentifier : kind;
  } else if (kiv::IsAsciiDigit(first) || (kiv::Contains("$%&", first) && IsHexPart(Peek(1)))) {
    ScanNumber();
    token.Kind = tkNumber;
  } else if (first == '\'' || first == '#') {
    ScanString();
    token.Kind = tkString;
  } else {
    token.Kind = ScanSymbol();
  }
  token.Text = FText.substr(start, FOffset - start);
  FPrevious = token.Kind;
  return token;
}

TKivSonarToken TScanner::NextInForeignText() {
  while (!AtEnd() && !AtComment()) {
    // A brace or an "end" inside quotes must not stop the search. An unclosed quote is no fault
    // here, so the result is ignored.
    if (Peek() == '\'') {
      SkipQuoted();
    } else if (IsWordPart(Peek()) || Peek() == '@' || Peek() == '.') {
      // Labels such as "@end" and ".end" are one word.
      TKivSonarToken word = StartToken();
      const size_t start = FOffset++;
      SkipWhile(IsWordPart);
      word.Text = FText.substr(start, FOffset - start);
      word.Kind = tkEnd;
      if (kiv::SameText(word.Text, "end")) return word;
    } else {
      Advance();
    }
  }
  return Next();
}

TKivSonarToken TScanner::ScanComment() {
  TKivSonarToken token = StartToken();
  const bool toLineEnd = Peek() == '/';
  const std::string_view closer = toLineEnd ? "" : Peek() == '{' ? "}" : "*)";
  const size_t start = FOffset + (Peek() == '{' ? 1 : 2);
  // The search starts behind the opener, so "(*)" does not close itself. A line comment may end
  // with the text, and its line break is left for the next call.
  const size_t end =
      toLineEnd ? std::min(FText.find_first_of("\r\n", start), FText.size()) : FText.find(closer, start);
  if (end == FText.npos) Fail("The comment is not closed", token);
  AdvanceTo(end + closer.size());
  token.Text = FText.substr(start, end - start);
  token.Kind = !toLineEnd && token.Text.starts_with('$') ? tkDirective : tkComment;
  return token;
}

TTokenKind TScanner::ScanWord() {
  const size_t start = FOffset;
  while (IsWordPart(Peek())) ++FOffset;
  const std::string_view word = FText.substr(start, FOffset - start);
  for (const TSpelled& keyword : StartingWith(word[0])) {
    if (kiv::SameText(word, keyword.Text)) return keyword.Kind;
  }
  return tkIdentifier;
}

void TScanner::ScanNumber() {
  if (!kiv::IsAsciiDigit(Peek())) {
    const bool hexadecimal = Peek() == '$';
    Advance();
    return SkipWhile(hexadecimal ? IsHexPart : IsDigitPart);
  }
  SkipWhile(IsDigitPart);
  // The dot belongs to the number in "1.5" and "1.", but not in "1..5", "(.1.)" or "1.ToString".
  if (Peek() == '.' && Peek(1) != '.' && Peek(1) != ')' && !IsWordStart(Peek(1))) {
    Advance();
    SkipWhile(IsDigitPart);
  }
  // Where the exponent's first digit must be: 2 ahead in "1e-5", 1 in "1e5". Without a digit
  // there, as in "1else", the "e" starts the next word.
  const size_t digits = Peek(1) == '+' || Peek(1) == '-' ? 2 : 1;
  if (kiv::LowerCase(Peek()) == 'e' && kiv::IsAsciiDigit(Peek(digits))) {
    FOffset += digits;
    SkipWhile(IsDigitPart);
  }
}

// One token holds a whole run such as 'a'#13#10'b'^M.
void TScanner::ScanString() {
  const TKivSonarToken start = StartToken();
  if (SkipMultilineString()) return;
  // A doubled quote needs no case of its own: 'it''s' is two quoted parts in one run. "^M" counts
  // only behind another part, since a run starts with a quote or "#".
  for (;;) {
    if (Peek() == '\'') {
      if (!SkipQuoted()) Fail("The string is not closed", start);
    } else if (Peek() == '#') {
      Advance();
      if (kiv::Contains("$%&", Peek())) {
        ScanNumber();
      } else {
        if (!kiv::IsAsciiDigit(Peek())) Fail("A character code must follow \"#\"", start);
        SkipWhile(IsDigitPart);
      }
    } else if (Peek() == '^' && kiv::IsAsciiAlpha(Peek(1))) {
      FOffset += 2;
    } else {
      return;
    }
  }
}

// An odd number of quotes, three or more, that ends its line opens a string, and as many close it.
bool TScanner::SkipMultilineString() {
  size_t quotes = 0;
  while (Peek(quotes) == '\'') ++quotes;
  if (quotes < 3 || quotes % 2 == 0 || !IsLineBreak(Peek(quotes))) return false;
  const TKivSonarToken start = StartToken();
  FOffset += quotes;
  // Counts quotes in a row: with three to match, a single quote in the text brings run to 1 and
  // the next character resets it. Advance() runs before the test, which leaves the offset behind
  // the last quote.
  for (size_t run = 0; run < quotes; Advance()) {
    if (AtEnd()) Fail("The string is not closed", start);
    run = Peek() == '\'' ? run + 1 : 0;
  }
  return true;
}

bool TScanner::SkipQuoted() {
  Advance();
  SkipWhile([](char c) { return c != '\'' && !IsLineBreak(c); });
  if (Peek() != '\'') return false;
  Advance();
  return true;
}

TTokenKind TScanner::ScanSymbol() {
  for (const TSpelled& symbol : StartingWith(Peek())) {
    if (symbol.Text.size() == 1 || symbol.Text[1] == Peek(1)) {
      FOffset += symbol.Text.size();
      return symbol.Kind;
    }
  }
  // A NUL inside the text arrives here, since it is not blank and AtEnd() goes by the size.
  const auto code = static_cast<uint8_t>(Peek());
  Fail(code < ' ' ? kiv::Format("Illegal character #%d", code)
                  : kiv::Format("Illegal character \"%c\"", Peek()),
       StartToken());
}

}  // namespace kivsonar
