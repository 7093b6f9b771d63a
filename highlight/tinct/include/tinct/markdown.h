#pragma once

#include <tinct/scanner.h>

namespace tinct {

// The source text of Markdown; to render it, see <quill/parser.h>.
class TMarkdownSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  TMarkdownSyntaxHighlighter() : TByteSyntaxHighlighter("markdown") {}

  static std::vector<std::string> GetLanguages() { return {"markdown", "md", "mkd", "mdown"}; }

 protected:
  void DoExecute(std::string_view source) override;
};

inline const bool MarkdownHighlighterRegistered = Register<TMarkdownSyntaxHighlighter>();

}  // namespace tinct
