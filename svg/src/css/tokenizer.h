// The tokens of CSS Syntax Level 3, as far as selectors and the structure of rules need to tell them apart.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kivsvg::css {

enum TTokenKind : uint8_t {
  tkEnd,
  tkSpace,
  tkIdent,
  tkFunction,   // With its "(".
  tkAtKeyword,  // With its "@".
  tkHash,       // With its "#".
  tkString,     // With its quotes.
  tkURL,        // A whole url() without quotes.
  tkDelimiter,  // Any other single character.
  tkOther,      // Digits and the name after them, a string cut off by a line break, "<!--" or "-->".
};

struct TToken {
  TTokenKind Kind = tkEnd;
  std::string_view Text;

  bool Is(char delimiter) const { return Kind == tkDelimiter && Text[0] == delimiter; }

  // The name or the string that it holds, without its punctuation and with escapes undone.
  std::string Value() const;
};

// Skips comments. It borrows the text, and never fails.
class TTokenizer {
 public:
  explicit TTokenizer(std::string_view text) : FText(text) { Take(); }

  const TToken& Peek() const { return FToken; }
  TToken Take();

  // These return whether they took anything.
  bool TakeIf(char delimiter);
  bool SkipSpace();

  // Takes tokens up to, but not including, the first of `stops` that is outside all brackets; returns their
  // text.
  std::string_view TakeUntil(std::string_view stops);

 private:
  char At(size_t offset = 0) const {
    return FPosition + offset < FText.size() ? FText[FPosition + offset] : '\0';
  }
  bool Skip(std::string_view literal);
  bool AtName() const;
  void SkipName();
  TTokenKind Scan();
  TTokenKind ScanString();
  TTokenKind ScanIdentLike();

  std::string_view FText;
  size_t FPosition = 0;
  TToken FToken;
};

}  // namespace kivsvg::css
