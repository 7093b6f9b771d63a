/*
 * Lists a document's markers in the order of the walk, both comment blocks and inline spans with a
 * marker attribute. Entries point to their block and node, so the node lists must not be resized
 * while the entries are in use.
 */
#include <quill/transforms.h>

namespace quill {
namespace {

void CollectInline(TMarkdownBlock& block, TMarkdownTextNodeList& nodes,
                   std::vector<TMarkdownMarker>& markers) {
  // The index is that of the top node, even for a marker nested below it.
  for (int index = 0; index < std::ssize(nodes); ++index) {
    ForEachNode(nodes[index], [&](TMarkdownTextNode& node) {
      if (node.Kind != nkSpan || !node.Attributes.Contains("marker")) return;
      const auto attribute = [&](std::string_view name) { return std::string(node.Attributes.Get(name)); };
      markers.push_back(
          {attribute("marker"), attribute("argument"), attribute("value"), &block, &node, index});
    });
  }
}

}  // namespace

void TMarkerTransform::Apply(TMarkdownDocument& document) {
  if (!FParser.Options.Contains(moMarkers)) return;
  ForEachBlock(document, [&](TMarkdownBlock& block) {
    if (const auto* comment = block.As<TMarkdownCommentBlock>(); comment != nullptr && comment->IsMarker()) {
      document.Markers.push_back(
          {comment->MarkerName, comment->MarkerArgument, comment->MarkerValue, &block});
    }
    if (TMarkdownTextNodeList* nodes = block.InlineNodes()) CollectInline(block, *nodes, document.Markers);
  });
}

}  // namespace quill
