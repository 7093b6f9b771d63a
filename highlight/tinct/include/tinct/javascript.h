#pragma once

#include <tinct/scanner.h>

namespace tinct {

// The token before a "/" decides whether that starts a regular expression.
class TJavaScriptSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  TJavaScriptSyntaxHighlighter() : TByteSyntaxHighlighter("javascript") { RegisterCategory("EmbeddedJS"); }

  static std::vector<std::string> GetLanguages() { return {"js", "javascript"}; }

 protected:
  void DoExecute(std::string_view source) override;
};

inline TSyntaxTokenArray DoJavaScriptHighlighting(std::string_view source) {
  return TJavaScriptSyntaxHighlighter().Execute(source);
}

inline const bool JavaScriptHighlighterRegistered = Register<TJavaScriptSyntaxHighlighter>();

}  // namespace tinct
