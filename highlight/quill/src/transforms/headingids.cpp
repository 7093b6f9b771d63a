/*
 * Gives headings without an ID one made from their text, and registers it as an anchor.
 */
#include <quill/transforms.h>

namespace quill {

void THeadingIDTransform::Apply(TMarkdownDocument& document) {
  if (!FParser.Options.Contains(moHeadingIDs)) return;

  kiv::TStringSet generated;
  kiv::TStringMap<long long> lastSuffixes;  // So that many equal headings do not each count from 1.
  ForEachBlock(document, [&](TMarkdownBlock& block) {
    if (!IsHeadingBlock(block) || !block.ID().empty()) return;
    std::string base = HeadingTextToID(block.PlainText());
    if (base.empty()) base = "section";

    // Three headings with the base "a" get a, a-1 and a-2, if those are free.
    std::string id = base;
    while (!document.AddAnchor(id, block)) id = kiv::Concat(base, "-", IntToMarkdown(++lastSuffixes[base]));
    // No warning for repeated headings, only for a base taken by something else.
    if (id != base && !generated.contains(base))
      FParser.DoMessageFmt(msWarning, block.Line, SWarnAutoIDClash, base, id);
    block.SetID(id);
    generated.insert(std::move(id));
  });
}

}  // namespace quill
