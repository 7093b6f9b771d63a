// Including this header makes Markdown's fenced code highlighted, in every language that is registered. Link
// to kiv::tinct_markdown.

#pragma once

#include <quill/codehighlight.h>
#include <tinct/highlighter.h>

namespace tinct {

// Threads may share it.
class TTinctQuillCodeHighlighter : public quill::TQuillCodeHighlighter {
 public:
  // The language's name may be in either case.
  bool Highlight(std::string_view language, std::string_view code,
                 quill::TMarkdownCodeTokenArray& tokens) override;

 protected:
  virtual quill::TMarkdownCodeTokenKind MapKind(TSyntaxHighlightKind kind) const;
};

// Makes one the default, unless there already is a default.
bool InstallMarkdownHighlighter();
inline const bool MarkdownHighlighterInstalled = InstallMarkdownHighlighter();

}  // namespace tinct
