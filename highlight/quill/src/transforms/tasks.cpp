/*
 * Turns list items whose first paragraph begins with a box into tasks, and parses the text after
 * the box anew.
 */
#include "transforms/paragraphs.h"

namespace quill {
namespace {

void CheckItem(TMarkdownListItemBlock& item, const TQuillParser& parser) {
  TMarkdownTextBlock* block = TextOfParagraph(item.FirstChild());
  const std::string_view text = block != nullptr ? TrimWhitespace(block->Text) : "";
  // The text is trimmed, so five bytes, as in "[x] a", are the least that a box, a blank and some
  // content need. Without a text block it is empty and fails here too.
  if (text.size() < 5 || text[0] != '[' || !kiv::Contains(" xX", text[1]) || text[2] != ']' ||
      !kiv::Contains(" \t\n", text[3]))
    return;
  item.TaskState = text[1] == ' ' ? tsOpen : tsDone;
  Rewrite(*block, TrimWhitespace(text.substr(4)), parser);
}

}  // namespace

void TTaskListTransform::Apply(TMarkdownDocument& document) {
  if (!FParser.Options.Contains(moTaskLists)) return;
  ForEachBlock(document, [this](TMarkdownBlock& block) {
    if (auto* item = block.As<TMarkdownListItemBlock>()) CheckItem(*item, FParser);
  });
}

}  // namespace quill
