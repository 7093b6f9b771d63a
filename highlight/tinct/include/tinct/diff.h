#pragma once

#include <tinct/scanner.h>

namespace tinct {

// Each line is one token; an added one is shkString.
class TDiffSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  TDiffSyntaxHighlighter() : TByteSyntaxHighlighter("diff") {}

  static std::vector<std::string> GetLanguages() { return {"diff", "patch"}; }

 protected:
  void DoExecute(std::string_view source) override;
};

inline const bool DiffHighlighterRegistered = Register<TDiffSyntaxHighlighter>();

}  // namespace tinct
