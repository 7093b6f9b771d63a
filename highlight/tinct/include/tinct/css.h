#pragma once

#include <tinct/scanner.h>

namespace tinct {

// Knows at-rules and the commonest properties, but not whether it is inside a rule.
class TCssSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  TCssSyntaxHighlighter() : TByteSyntaxHighlighter("CSS") { RegisterCategory("EmbeddedCSS"); }

  static std::vector<std::string> GetLanguages() { return {"css"}; }

 protected:
  void DoExecute(std::string_view source) override;
};

inline TSyntaxTokenArray DoCSSHighlighting(std::string_view source) {
  return TCssSyntaxHighlighter().Execute(source);
}

inline const bool CssHighlighterRegistered = Register<TCssSyntaxHighlighter>();

}  // namespace tinct
