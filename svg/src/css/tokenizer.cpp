/*
 * Splits style sheet text into tokens with one token of look-ahead. Take returns the token that
 * the call before it scanned, skips comments, and has Scan classify the next one, whose text stays
 * a raw view of the source. Quotes, punctuation and escapes are stripped only when Value is asked
 * for. Scanning and Value both go through TakeEscape, so they agree on where an escape ends.
 */
#include "css/tokenizer.h"

#include <algorithm>

#include <kiv/core/text.h>
#include <kiv/core/unicode.h>

namespace kivsvg::css {
namespace {

// The bytes of a multi-byte UTF-8 character all have the high bit set, so such characters count as
// parts of names.
bool IsNameStart(char c) { return kiv::IsAsciiAlpha(c) || c == '_' || (c & 0x80); }
bool IsNameCharacter(char c) { return IsNameStart(c) || kiv::IsAsciiDigit(c) || c == '-'; }

// Takes what follows a backslash off `text`. An escaped line break stands for nothing.
void TakeEscape(std::string_view& text, std::string& value) {
  char32_t codePoint = 0;
  size_t length = 0;
  for (; length < std::min<size_t>(6, text.size()) && kiv::IsAsciiHexDigit(text[length]); ++length) {
    codePoint = codePoint * 16 + kiv::HexDigitValue(text[length]);
  }
  if (length > 0) {
    kiv::AppendUtf8(value, codePoint == 0 ? kiv::ReplacementCharacter : codePoint);
    // One blank after the digits belongs to the escape and only ends it: "\26 B" is "&B", while
    // "\26B" is the single character U+026B.
    if (length < text.size() && kiv::IsAsciiSpace(text[length])) ++length;
  } else if (!text.empty()) {
    // Takes one byte; the rest of a multi-byte character follows as ordinary text.
    if (text[0] != '\n') value += text[0];
    length = 1;
  }
  text.remove_prefix(length);
}

// The position after the character or escape at `position`.
size_t AfterCharacter(std::string_view text, size_t position) {
  // `position` must be less than the size, or substr throws. A backslash at the very end leaves
  // `rest` empty, which gives the size itself.
  std::string_view rest = text.substr(position + 1);
  if (std::string ignored; text[position] == '\\') TakeEscape(rest, ignored);
  return text.size() - rest.size();
}

}  // namespace

std::string TToken::Value() const {
  std::string_view text = Text;
  // A string that ran into the end of the text may lack its closing quote, and the size check
  // keeps a lone quote from being stripped twice.
  if (Kind == tkFunction || (Kind == tkString && text.size() > 1 && text.back() == text.front()))
    text.remove_suffix(1);
  if (Kind == tkAtKeyword || Kind == tkHash || Kind == tkString) text.remove_prefix(1);

  std::string value;
  // Each round copies what precedes a backslash and drops the backslash, then TakeEscape decodes
  // what follows. "a\62 c" adds "a", then "b", and leaves "c" for the final append.
  for (size_t backslash = 0; (backslash = text.find('\\')) != text.npos; TakeEscape(text, value)) {
    value += text.substr(0, backslash);
    text.remove_prefix(backslash + 1);
  }
  return value.append(text);
}

TToken TTokenizer::Take() {
  while (Skip("/*")) {
    const size_t end = FText.find("*/", FPosition);
    // An unclosed comment swallows the rest of the text.
    FPosition = end == FText.npos ? FText.size() : end + 2;
  }
  const TToken taken = FToken;
  const size_t start = FPosition;
  FToken.Kind = Scan();
  FToken.Text = FText.substr(start, FPosition - start);
  return taken;
}

bool TTokenizer::TakeIf(char delimiter) {
  const bool found = FToken.Is(delimiter);
  if (found) Take();
  return found;
}

bool TTokenizer::SkipSpace() {
  // A comment between blanks splits them into several space tokens, hence the loop.
  const bool found = FToken.Kind == tkSpace;
  while (FToken.Kind == tkSpace) Take();
  return found;
}

std::string_view TTokenizer::TakeUntil(std::string_view stops) {
  const char* start = FToken.Text.data();
  for (std::string closers; FToken.Kind != tkEnd; Take()) {
    if (FToken.Kind != tkDelimiter && FToken.Kind != tkFunction) continue;
    const char c = FToken.Text.back();
    // Tested before the brackets are, so that a bracket can itself be a stop. With the stops ";}",
    // "a:{b;c};d" gives "a:{b;c}", because the first ";" and the "}" come while a closer is still
    // awaited.
    if (closers.empty() && kiv::Contains(stops, c)) break;
    if (const size_t bracket = std::string_view("([{").find(c); bracket != std::string_view::npos) {
      closers += ")]}"[bracket];
    } else if (closers.ends_with(c)) {
      closers.pop_back();
    }
  }
  return {start, FToken.Text.data()};
}

bool TTokenizer::Skip(std::string_view literal) {
  const bool found = At() == literal[0] && FText.substr(FPosition).starts_with(literal);
  if (found) FPosition += literal.size();
  return found;
}

bool TTokenizer::AtName() const {
  // After a hyphen the next character decides: "-a" and "--" start names, but "-1" does not.
  const char c = At(At() == '-' ? 1 : 0);
  return IsNameStart(c) || c == '\\' || c == '-';
}

void TTokenizer::SkipName() {
  while (IsNameCharacter(At()) || At() == '\\') FPosition = AfterCharacter(FText, FPosition);
}

TTokenKind TTokenizer::Scan() {
  // The end takes no characters, so Take can be called again there and keeps giving tkEnd.
  if (FPosition == FText.size()) return tkEnd;
  const char c = At();
  if (kiv::IsAsciiSpace(c)) {
    while (kiv::IsAsciiSpace(At())) ++FPosition;
    return tkSpace;
  }
  if (c == '"' || c == '\'') return ScanString();
  // Must precede AtName, which would accept the "--" of "-->" as a name.
  if (Skip("<!--") || Skip("-->")) return tkOther;
  if (AtName()) return ScanIdentLike();

  ++FPosition;
  // At() now looks at the character after `c`. So "#1a" is a hash, but "@1" is a delimiter
  // followed by tkOther.
  const TTokenKind kind = kiv::IsAsciiDigit(c)                              ? tkOther
                          : c == '@' && AtName()                            ? tkAtKeyword
                          : c == '#' && (AtName() || IsNameCharacter(At())) ? tkHash
                                                                            : tkDelimiter;
  if (kind != tkDelimiter) SkipName();
  return kind;
}

TTokenKind TTokenizer::ScanString() {
  const std::string_view quote = FText.substr(FPosition++, 1);
  for (; FPosition < FText.size() && !Skip(quote); FPosition = AfterCharacter(FText, FPosition)) {
    // The line break is left in place and becomes the next space token.
    if (At() == '\n') return tkOther;
  }
  return tkString;
}

TTokenKind TTokenizer::ScanIdentLike() {
  const size_t start = FPosition;
  SkipName();
  if (!Skip("(")) return tkIdent;
  if (!kiv::SameText(FText.substr(start, FPosition - start), "url(")) return tkFunction;

  // With a quoted argument only "url(" is taken, and the string and ")" follow as tokens of their
  // own. Otherwise everything up to ")" is one token, so a ";" inside it cannot end a declaration.
  const std::string_view argument = kiv::TrimLeft(FText.substr(FPosition));
  if (argument.starts_with('"') || argument.starts_with('\'')) return tkFunction;
  while (FPosition < FText.size() && !Skip(")")) FPosition = AfterCharacter(FText, FPosition);
  return tkURL;
}

}  // namespace kivsvg::css
