#pragma once

#include <tinct/scanner.h>

namespace tinct {

// A command in backquotes is shkCommand.
class TBashSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  TBashSyntaxHighlighter() : TByteSyntaxHighlighter("bash") {}

  static std::vector<std::string> GetLanguages() { return {"bash", "sh", "zsh"}; }

 protected:
  void DoExecute(std::string_view source) override;
};

inline TSyntaxTokenArray DoBashHighlighting(std::string_view source) {
  return TBashSyntaxHighlighter().Execute(source);
}

inline const bool BashHighlighterRegistered = Register<TBashSyntaxHighlighter>();

}  // namespace tinct
