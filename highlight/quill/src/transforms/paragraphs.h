#pragma once

#include <quill/transforms.h>

namespace quill {

// The text block of a plain paragraph; null for any other block, and for none.
inline TMarkdownTextBlock* TextOfParagraph(const TMarkdownBlock* block) {
  return block != nullptr && IsPlainParagraph(*block)
             ? block->As<TMarkdownParagraphBlock>()->FirstChild()->As<TMarkdownTextBlock>()
             : nullptr;
}

inline void Rewrite(TMarkdownTextBlock& block, std::string_view text, const TQuillParser& parser) {
  block.Text = std::string(text);
  block.Nodes = parser.ParseInlineText(block.Text, block.Line);
}

}  // namespace quill
