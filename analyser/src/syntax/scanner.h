#pragma once

#include <string>

#include <kivsonar/token.h>

namespace kivsonar {

// Cuts one text into tokens. At its end they are of kind tkNone. Raises ESourceError.
class TScanner {
 public:
  explicit TScanner(std::string_view text);

  TKivSonarToken Next();

  // Passes over text that need not be Pascal, up to the next comment, directive or word "end".
  TKivSonarToken NextInForeignText();

 private:
  char Peek(size_t ahead = 0) const { return FOffset + ahead < FText.size() ? FText[FOffset + ahead] : '\0'; }
  bool AtEnd() const { return FOffset >= FText.size(); }
  bool AtComment() const;
  void Advance();
  void AdvanceTo(size_t offset);
  template <class TPredicate>
  void SkipWhile(TPredicate matches);
  TKivSonarToken StartToken() const;

  TKivSonarToken ScanComment();
  TTokenKind ScanWord();
  void ScanNumber();
  void ScanString();
  bool SkipMultilineString();
  bool SkipQuoted();
  TTokenKind ScanSymbol();

  std::string_view FText;
  size_t FOffset = 0;
  size_t FLineStart = 0;
  int32_t FLine = 1;
  TTokenKind FPrevious = tkNone;
};

}  // namespace kivsonar
