#pragma once

#include <tinct/scanner.h>

namespace tinct {

// The built-in types and constants are shkKey.
class TPythonSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  TPythonSyntaxHighlighter() : TByteSyntaxHighlighter("python") {}

  static std::vector<std::string> GetLanguages() { return {"python", "py"}; }

 protected:
  void DoExecute(std::string_view source) override;
};

inline const bool PythonHighlighterRegistered = Register<TPythonSyntaxHighlighter>();

}  // namespace tinct
