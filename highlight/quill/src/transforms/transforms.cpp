/*
 * Tells plain paragraphs and headings from other blocks, and registers the transforms by name.
 */
#include <quill/transforms.h>

namespace quill {

bool IsPlainParagraph(const TMarkdownBlock& block) {
  const auto* paragraph = block.As<TMarkdownParagraphBlock>();
  // The children are counted before the first one is used, so a paragraph without any ends the
  // test there.
  return paragraph != nullptr && paragraph->HeadingLevel == 0 && paragraph->Children().size() == 1 &&
         paragraph->FirstChild()->As<TMarkdownTextBlock>() != nullptr;
}

bool IsHeadingBlock(const TMarkdownBlock& block) {
  const auto* paragraph = block.As<TMarkdownParagraphBlock>();
  // Headings come in two forms: a paragraph with a level above 0, or a block type of its own. The
  // cast of a pointer gives null for other types instead of throwing.
  return paragraph != nullptr ? paragraph->HeadingLevel > 0
                              : dynamic_cast<const TMarkdownHeadingBlock*>(&block) != nullptr;
}

bool RegisterMarkdownTransforms() {
  TMarkdownTransform::Register<TTaskListTransform>("tasklists");
  TMarkdownTransform::Register<TAlertTransform>("alerts");
  TMarkdownTransform::Register<TCaptionTransform>("captions");
  TMarkdownTransform::Register<TFootnoteTransform>("footnotes");
  TMarkdownTransform::Register<THeadingIDTransform>("headingids");
  TMarkdownTransform::Register<TMarkerTransform>("markers");
  return true;
}

}  // namespace quill
