/*
 * Gives tables a caption from a neighbouring paragraph that starts with "Table:", and turns
 * paragraphs that hold just an image into figures captioned by the image's alternative text. For
 * each container, Visit takes out the children, lets CaptionTable and MakeFigure change their
 * slots, and puts back what remains. A slot whose paragraph became a caption is null from then on.
 */
#include <algorithm>

#include "transforms/paragraphs.h"

namespace quill {
namespace {

constexpr std::string_view CaptionPrefix = "Table:";

// From the last line of one block to the first of the next, with one empty line between.
constexpr int MaxCaptionDistance = 2;

bool IsCaptionParagraph(const TMarkdownBlock* block) {
  const TMarkdownTextBlock* text = TextOfParagraph(block);
  return text != nullptr && TrimWhitespace(text->Text).starts_with(CaptionPrefix);
}

int LastLine(const TMarkdownBlock& block) {
  if (const auto* table = block.As<TMarkdownTableBlock>())
    return table->LastChild() != nullptr ? table->LastChild()->Line : table->Line;
  return block.Line + static_cast<int>(std::ranges::count(TextOfParagraph(&block)->Text, '\n'));
}

// What stands between "![" and the bracket that closes it.
std::string_view AltSource(std::string_view image) {
  image.remove_prefix(std::min<size_t>(2, image.size()));
  size_t end = 0;
  // Brackets nest, so "![a [b] c](x)" gives "a [b] c". A backslash shields the byte after it, and
  // a step past the end is cut off by substr.
  for (size_t depth = 0; end < image.size() && !(image[end] == ']' && depth == 0);
       end += image[end] == '\\' ? 2 : 1) {
    if (image[end] == '[') ++depth;
    if (image[end] == ']') --depth;
  }
  return image.substr(0, end);
}

bool IsPlainText(const TMarkdownTextNode& node) { return node.Kind == nkText && node.Children.empty(); }

class TCaptioner {
 public:
  TCaptioner(TMarkdownDocument& document, TQuillParser& parser) : FDocument(document), FParser(parser) {}

  // The children are taken out and put back, since deleting them one by one would take quadratic time.
  void Visit(TMarkdownContainerBlock& container) {
    std::vector<TMarkdownBlockPtr> children = container.TakeChildren();
    for (size_t i = 0; i < children.size(); ++i) {
      if (children[i] == nullptr) continue;
      if (children[i]->As<TMarkdownTableBlock>() != nullptr) CaptionTable(children, i);
      if (IsPlainParagraph(*children[i])) MakeFigure(children[i]);
    }
    for (TMarkdownBlockPtr& child : children) {
      if (child != nullptr) container.Add(std::move(child));
    }
  }

 private:
  void CaptionTable(std::vector<TMarkdownBlockPtr>& siblings, size_t index) {
    auto& table = *siblings[index]->As<TMarkdownTableBlock>();
    const TMarkdownBlock* above = index > 0 ? siblings[index - 1].get() : nullptr;
    const TMarkdownBlock* below = index + 1 < siblings.size() ? siblings[index + 1].get() : nullptr;
    if (IsCaptionParagraph(above) && table.Line - LastLine(*above) <= MaxCaptionDistance) {
      SetCaption(table, std::move(siblings[index - 1]));
    } else if (IsCaptionParagraph(below) && below->Line - LastLine(table) <= MaxCaptionDistance) {
      SetCaption(table, std::move(siblings[index + 1]));
    }
  }

  // Takes over the paragraph, which lives until the end of this call, so that its line can still
  // be read after Forget.
  void SetCaption(TMarkdownTableBlock& table, TMarkdownBlockPtr paragraph) {
    std::string text(TrimWhitespace(TextOfParagraph(paragraph.get())->Text).substr(CaptionPrefix.size()));
    FDocument.Forget(*paragraph, &table);
    // CutAttributes shortens the text, so it must run before the caption is parsed from what is
    // left.
    ApplyAttributes(table, CutAttributes(text), paragraph->Line);
    table.Caption = FParser.ParseInlineText(TrimWhitespace(text), paragraph->Line);
  }

  void MakeFigure(TMarkdownBlockPtr& paragraph) {
    TMarkdownTextBlock& text = *TextOfParagraph(paragraph.get());
    const auto image = std::ranges::find_if_not(
        text.Nodes, [](const auto& node) { return IsPlainText(node) && IsWhitespace(node.Text); });
    if (image == text.Nodes.end() || image->Kind != nkImage ||
        !std::all_of(image + 1, text.Nodes.end(), IsPlainText))
      return;
    // With attributes enabled, "![a](b) {#f}" still makes a figure, since they are cut off first.
    // Other words after the image leave the paragraph as it is.
    std::string trailing = PlainText({image + 1, text.Nodes.end()});
    const std::string attributes = CutAttributes(trailing);
    if (!IsWhitespace(trailing)) return;

    auto figure = std::make_unique<TMarkdownFigureBlock>(paragraph->Line);
    figure->Caption = FParser.ParseInlineText(AltSource(TrimWhitespace(text.Text)), figure->Line);
    figure->Closed = true;
    // Drops the text around the image. The iterator is no longer valid after this, so the trailing
    // text had to be read before.
    text.Nodes = {std::move(*image)};
    // The text block moves by pointer, so the reference to it stays valid. The paragraph itself
    // goes when its slot receives the figure, hence Forget before that.
    figure->Add(std::move(paragraph->AsContainer()->TakeChildren().front()));
    FDocument.Forget(*paragraph, figure.get());
    ApplyAttributes(*figure, attributes, figure->Line);
    paragraph = std::move(figure);
  }

  std::string CutAttributes(std::string& text) const {
    return FParser.Options.Contains(moAttributes) ? ExtractTrailingAttributeSpec(text) : "";
  }

  void ApplyAttributes(TMarkdownBlock& block, std::string_view attributes, int line) {
    if (block.ApplyAttributes(attributes) && !block.ID().empty())
      FParser.RegisterAnchor(block.ID(), block, line);
  }

  TMarkdownDocument& FDocument;
  TQuillParser& FParser;
};

}  // namespace

void TCaptionTransform::Apply(TMarkdownDocument& document) {
  if (!FParser.Options.Contains(moCaptions)) return;
  TCaptioner captioner(document, FParser);
  ForEachBlock(document, [&](TMarkdownBlock& block) {
    if (TMarkdownContainerBlock* container = block.AsContainer()) captioner.Visit(*container);
  });
}

}  // namespace quill
