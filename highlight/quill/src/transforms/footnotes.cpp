/*
 * Numbers footnotes from 1 in the order in which the walk first meets a reference, and counts the
 * references to each. References a, b, a get the numbers 1, 2, 1 and the indexes 1, 1, 2. The
 * second walk must come after the first, since only then does a number of 0 mean unused.
 */
#include <quill/transforms.h>

namespace quill {

void TFootnoteTransform::Apply(TMarkdownDocument& document) {
  if (!FParser.Options.Contains(moFootnotes)) return;

  kiv::TTextMap<int> referenceCounts;
  const auto resolve = [&](TMarkdownTextNode& node) {
    if (node.Kind != nkFootnoteRef) return;
    const std::string label(node.Attributes.Get("label"));
    TMarkdownFootnoteBlock* footnote = document.FindFootnoteDef(label);
    if (footnote == nullptr) {
      FParser.DoMessageFmt(msError, node.Line, SErrUndefinedFootnote, label);
      // The label was copied above because this overwrites the node that holds it.
      node = {nkText, node.Line, kiv::Concat("[^", label, "]")};
      return;
    }
    if (footnote->Number == 0) {
      document.UsedFootnotes.push_back(footnote);
      footnote->Number = static_cast<int>(document.UsedFootnotes.size());
    }
    node.Attributes.Set("number", IntToMarkdown(footnote->Number));
    node.Attributes.Set("refindex", IntToMarkdown(++referenceCounts[footnote->Name]));
  };
  ForEachBlock(document, [&](TMarkdownBlock& block) {
    if (block.InlineNodes() == nullptr) return;
    for (TMarkdownTextNode& node : *block.InlineNodes()) ForEachNode(node, resolve);
  });

  ForEachBlock(document, [this](const TMarkdownBlock& block) {
    const auto* footnote = block.As<TMarkdownFootnoteBlock>();
    if (footnote != nullptr && footnote->Number == 0)
      FParser.DoMessageFmt(msWarning, block.Line, SWarnUnusedFootnote, footnote->Name);
  });
}

}  // namespace quill
