#pragma once

#include <tinct/scanner.h>

namespace tinct {

// Names get their kind from where they stand, so all tokens are found before the first is handed over.
class TTolveSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  TTolveSyntaxHighlighter() : TByteSyntaxHighlighter("tolve") {}

  static std::vector<std::string> GetLanguages() { return {"tolve", "tlv"}; }

 protected:
  void DoExecute(std::string_view source) override;
};

inline const bool TolveHighlighterRegistered = Register<TTolveSyntaxHighlighter>();

}  // namespace tinct
