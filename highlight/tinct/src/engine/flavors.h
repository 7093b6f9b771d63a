// The strings and comments of single languages that a description cannot express.

#pragma once

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <tinct/table.h>

namespace tinct {

// The bytes with which a flavour's forms can start.
std::string_view FirstBytesOf(TLanguageFlavor flavor);

// Serves one run.
class TFlavorScanner {
 public:
  explicit TFlavorScanner(const TLanguageDescription& language) : FLanguage(language) {}

  // Passes the form at the cursor, which stands on one of the flavour's first bytes, and returns its kind. If
  // there is none, the cursor stays. `operandMayStart` tells whether the tokens before it leave room for an
  // operand, where "/" opens a pattern in place of dividing.
  std::optional<TSyntaxHighlightKind> Scan(TByteScanner& in, bool operandMayStart);

  // At the start of the line after one that opened here-documents, passes their lines through the one that
  // ends the last of them.
  bool SkipHereDocumentLines(TByteScanner& in);

  // Whether an operand may follow the word, as after a function that takes a pattern first.
  bool OperandMayFollow(std::string_view word) const;

 private:
  std::optional<TSyntaxHighlightKind> ScanPerl(TByteScanner& in, bool operandMayStart);
  std::optional<TSyntaxHighlightKind> ScanRuby(TByteScanner& in, bool operandMayStart);
  bool SkipHeredoc(TByteScanner& in, std::string_view opener);
  void IndexLines(const TByteScanner& in);

  const TLanguageDescription& FLanguage;

  // Where each word that is the first of a line ends, so that a here-document without an end costs no search.
  std::optional<std::unordered_map<std::string_view, std::vector<size_t>>> FLeadingWords;

  // Where the lines of the here-documents opened on the current line end, or 0.
  size_t FHereDocumentsEnd = 0;
};

}  // namespace tinct
