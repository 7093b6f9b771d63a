#pragma once

#include <tinct/scanner.h>

namespace tinct {

// What is inside script and style elements has the categories "EmbeddedJS" and "EmbeddedCSS", and the names
// of attributes "HTMLAttribute" or "HTMLStyleAttr".
class THtmlSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  THtmlSyntaxHighlighter() : TByteSyntaxHighlighter("HTML") {
    for (const char* name : {"HTMLStyleAttr", "HTMLAttribute", "EmbeddedCSS", "EmbeddedJS"})
      RegisterCategory(name);
  }

  // The category of comments, if they are to have their own.
  static inline int CategoryHTMLComment = 0;

  static std::vector<std::string> GetLanguages() { return {"html", "htm"}; }

 protected:
  void DoExecute(std::string_view source) override;
};

inline TSyntaxTokenArray DoHTMLHighlighting(std::string_view source) {
  return THtmlSyntaxHighlighter().Execute(source);
}

inline const bool HtmlHighlighterRegistered = Register<THtmlSyntaxHighlighter>();

}  // namespace tinct
