#include <quill/elements.h>

#include <algorithm>
#include <utility>

namespace quill {

std::string PlainText(const TMarkdownTextNodeList& nodes) {
  std::string text;
  for (const TMarkdownTextNode& node : nodes) {
    if (node.Kind == nkText || node.Kind == nkCode) text += node.Text;
    if (node.Kind == nkLineBreak) text += '\n';
    text += PlainText(node.Children);
  }
  return text;
}

size_t TMarkdownBlock::Index() const {
  const std::vector<TMarkdownBlockPtr>& siblings = FParent->Children();
  return std::ranges::find(siblings, this, &TMarkdownBlockPtr::get) - siblings.begin();
}

TMarkdownBlock& TMarkdownContainerBlock::AddBlock(TMarkdownBlockPtr child) {
  child->FParent = this;
  return *FChildren.emplace_back(std::move(child));
}

std::vector<TMarkdownBlockPtr> TMarkdownContainerBlock::TakeChildren() {
  for (const TMarkdownBlockPtr& child : FChildren) child->FParent = nullptr;
  return std::exchange(FChildren, {});
}

void TMarkdownContainerBlock::ReplaceChild(size_t index, TMarkdownBlockPtr child) {
  child->FParent = this;
  FChildren.at(index) = std::move(child);
}

void TMarkdownContainerBlock::DeleteChild(size_t index) {
  FChildren.at(index).reset();
  FChildren.erase(FChildren.begin() + static_cast<ptrdiff_t>(index));
}

std::string TMarkdownContainerBlock::PlainText() const {
  std::vector<std::string> texts;
  for (const TMarkdownBlockPtr& child : FChildren) texts.push_back(child->PlainText());
  return kiv::Join(texts, "\n");
}

TMarkdownBlock* TMarkdownDocument::FindAnchor(std::string_view id) const {
  TMarkdownBlock* const* block = kiv::FindValue(FAnchors, id);
  return block != nullptr ? *block : nullptr;
}

bool TMarkdownDocument::AddAnchor(std::string_view id, TMarkdownBlock& block) {
  if (!FAnchors.emplace(id, &block).second) return false;
  FAnchorsOfBlock[&block].emplace_back(id);
  return true;
}

TMarkdownFootnoteBlock* TMarkdownDocument::FindFootnoteDef(std::string_view name) const {
  TMarkdownFootnoteBlock* const* footnote = kiv::FindValue(FFootnotes, name);
  return footnote != nullptr ? *footnote : nullptr;
}

bool TMarkdownDocument::AddFootnoteDef(TMarkdownFootnoteBlock& footnote) {
  return FFootnotes.emplace(footnote.Name, &footnote).second;
}

void TMarkdownDocument::Forget(TMarkdownBlock& block, TMarkdownBlock* heir) {
  ForEachBlock(block, [&](TMarkdownBlock& gone) {
    if (const auto ids = FAnchorsOfBlock.extract(&gone)) {
      for (const std::string& id : ids.mapped()) {
        FAnchors.erase(id);
        if (heir != nullptr) AddAnchor(id, *heir);
      }
    }
    if (auto* footnote = gone.As<TMarkdownFootnoteBlock>();
        footnote != nullptr && FindFootnoteDef(footnote->Name) == footnote) {
      FFootnotes.erase(footnote->Name);
      std::erase(UsedFootnotes, footnote);
    }
    std::erase_if(Markers, [&](const TMarkdownMarker& marker) { return marker.Block == &gone; });
  });
}

}  // namespace quill
