#pragma once

#include <tinct/scanner.h>

namespace tinct {

// A command in backquotes is shkCommand. Quotes nest as the shell reads them: a double-quoted string, with
// the command substitutions and parameter expansions in it, is one shkString, and so are the lines of a
// here-document.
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
