#pragma once

#include <tinct/scanner.h>

namespace tinct {

// References to variables are shkCommand, assigned names shkKey and targets shkAttribute.
class TMakeSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  TMakeSyntaxHighlighter() : TByteSyntaxHighlighter("makefile") {}

  static std::vector<std::string> GetLanguages() { return {"makefile", "make"}; }

 protected:
  void DoExecute(std::string_view source) override;
};

inline const bool MakeHighlighterRegistered = Register<TMakeSyntaxHighlighter>();

}  // namespace tinct
