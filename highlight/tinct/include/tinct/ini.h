#pragma once

#include <tinct/scanner.h>

namespace tinct {

// A "=" at the end of a line is followed by an empty token, its value.
class TIniSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  TIniSyntaxHighlighter() : TByteSyntaxHighlighter("INI") {}

  static std::vector<std::string> GetLanguages() { return {"ini", "cfg", "conf"}; }

 protected:
  void DoExecute(std::string_view source) override;
};

inline TSyntaxTokenArray DoIniHighlighting(std::string_view source) {
  return TIniSyntaxHighlighter().Execute(source);
}

inline const bool IniHighlighterRegistered = Register<TIniSyntaxHighlighter>();

}  // namespace tinct
