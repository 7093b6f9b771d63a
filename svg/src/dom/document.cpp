/*
 * Owns the tree through its root and keeps an index from id to element. Elements enter the index
 * through RegisterID when they are attached or their id changes, and leave it through
 * UnregisterID. References are reduced to a bare id before the lookup.
 */
#include <kivsvg/dom/document.h>

#include <kivsvg/dom/references.h>

namespace kivsvg {

// Far cheaper than letting the elements leave the index one by one.
TSVGDocument::~TSVGDocument() { FIndex = kiv::TStringMap<TSVGElement*>(); }

void TSVGDocument::SetRoot(std::unique_ptr<TSVGElement> root) {
  FRoot = std::move(root);
  if (!FRoot) return;
  FRoot->FDocument = this;
  // RegisterID compares against FRoot, so the root must be in place by now.
  RegisterID(*FRoot);
}

void TSVGDocument::RegisterID(TSVGElement& element) {
  const std::string_view id = element.GetID();
  if (id.empty()) return;
  const TSVGElement* top = &element;
  while (top->Parent()) top = top->Parent();
  if (top != FRoot.get()) return;  // A copy that was only adopted must not hide its original.
  // With duplicate ids the element registered last wins. The one it replaces keeps its FIndexedIn,
  // which is why LeaveIndex checks who holds the entry.
  FIndex.insert_or_assign(std::string(id), &element);
  element.FIndexedIn = this;
}

void TSVGDocument::UnregisterID(std::string_view id) {
  if (const auto found = FIndex.find(id); found != FIndex.end()) FIndex.erase(found);
}

TSVGElement* TSVGDocument::ElementByID(std::string_view id) const {
  const auto found = FIndex.find(id);
  return found != FIndex.end() ? found->second : nullptr;
}

TSVGElement* TSVGDocument::ResolveReference(std::string_view reference) const {
  return ElementByID(SVGReferenceToID(reference));
}

void TSVGDocument::AddStyleSheetHref(std::string_view href) {
  href = kiv::Trim(href);
  if (!href.empty()) FSheetHrefs.emplace_back(href);
}

std::string TSVGDocument::DumpTree() const {
  if (!FRoot) return {};
  std::vector<std::string> lines;
  FRoot->DumpTo(lines);
  return kiv::Join(lines, "\n") + '\n';
}

}  // namespace kivsvg
