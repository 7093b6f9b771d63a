// The structure of the tree: children, siblings, copies and dumps.

#include <kivsvg/dom/element.h>

#include <unordered_map>

#include <kiv/core/text.h>
#include <kivsvg/dom/document.h>

namespace kivsvg {
namespace {

// Visits the nodes in document order, so text from nested elements lands where it stands in the
// source.
void AppendText(const TSVGElement& element, std::string& text) {
  for (const auto& child : element.Children()) {
    if (const TSVGTextNode* node = child->AsText()) {
      text += node->Text;
    } else {
      AppendText(*child->AsElement(), text);
    }
  }
}

}  // namespace

// An element without a parent has depth 0.
int TSVGNode::Depth() const {
  int depth = 0;
  for (const TSVGElement* ancestor = FParent; ancestor; ancestor = ancestor->Parent()) ++depth;
  return depth;
}

std::unique_ptr<TSVGNode> TSVGNode::Clone() const {
  if (const TSVGElement* element = AsElement()) return element->Clone();
  return std::make_unique<TSVGTextNode>(AsText()->Text);
}

void TSVGNode::AdoptInto(TSVGDocument* document) {
  FDocument = document;
  if (!FIsElement) return;
  // Subtree yields elements only, so each one passes the document on to its direct children, which
  // covers the text nodes too.
  for (const TSVGElement& element : AsElement()->Subtree()) {
    for (const auto& child : element.Children()) child->FDocument = document;
  }
}

TSVGElementRange& TSVGElementRange::operator++() {
  // Without a top this walks siblings; with one it walks the whole subtree, parents before
  // children.
  if (!FTop) {
    FCurrent = FCurrent->NextElementSibling();
    return *this;
  }
  TSVGElement* next = FCurrent->FirstElementChild();
  // With no child to enter, climbs until an ancestor has a next sibling. Stopping at FTop keeps
  // the walk from leaving the subtree; `next` is then null, which ends the range.
  for (; !next && FCurrent != FTop; FCurrent = FCurrent->Parent()) next = FCurrent->NextElementSibling();
  FCurrent = next;
  return *this;
}

TSVGElement::~TSVGElement() {
  LeaveIndex();
  // Leaves first and without recursion, since a tree that was built by hand may be of any depth.
  for (TSVGElement* element = this; element != this || !FChildren.empty();) {
    if (element->FChildren.empty()) {
      // The parent now sees an empty last child and removes it. This never climbs above the
      // element being destroyed, since the loop ends once that one is empty.
      element = element->FParent;
    } else if (TSVGElement* last = element->FChildren.back()->AsElement(); last && !last->FChildren.empty()) {
      element = last;
    } else {
      // The last child is a text node or has no children, so its own destructor finds nothing to
      // descend into.
      element->FChildren.pop_back();
    }
  }
}

std::unique_ptr<TSVGElement> TSVGElement::CreateBlank() const {
  return std::make_unique<TSVGElement>(FTagName);
}

std::unique_ptr<TSVGElement> TSVGElement::Clone() const {
  // CreateBlank is what gives the copy its own class. Anything a class stores besides attributes,
  // class names and children has to be carried over there.
  std::unique_ptr<TSVGElement> copy = CreateBlank();
  copy->FAttributes = FAttributes;
  copy->FClasses = FClasses;
  copy->FChildren.reserve(FChildren.size());
  for (const auto& child : FChildren) copy->Attach(copy->FChildren.size(), child->Clone());
  return copy;
}

// An estimate: it counts string lengths rather than capacities, and none of the fields that
// derived classes add.
size_t TSVGElement::MemorySize() const {
  size_t size = 0;
  for (const TSVGElement& element : Subtree()) {
    size += sizeof(TSVGElement) + element.FTagName.size() + element.FClasses.size() * sizeof(std::string);
    for (const auto& [name, value] : element.FAttributes)
      size += sizeof(TSVGAttribute) + name.size() + value.size();
    for (const auto& child : element.FChildren) {
      if (const TSVGTextNode* node = child->AsText()) size += sizeof(TSVGTextNode) + node->Text.size();
    }
  }
  return size;
}

// `step` is 1 or -1. An index outside the children gives null, so the sibling functions can pass
// FIndex + 1 or FIndex - 1 unchecked.
TSVGElement* TSVGElement::ElementFrom(int index, int step) const {
  for (; index >= 0 && index < GetChildCount(); index += step) {
    if (TSVGElement* element = FChildren[index]->AsElement()) return element;
  }
  return nullptr;
}

TSVGElement* TSVGElement::NextElementSibling() const {
  return FParent ? FParent->ElementFrom(FIndex + 1, 1) : nullptr;
}

TSVGElement* TSVGElement::PreviousElementSibling() const {
  return FParent ? FParent->ElementFrom(FIndex - 1, -1) : nullptr;
}

TSVGElement* TSVGElement::FindChildElement(std::string_view tag) const {
  for (TSVGElement& child : ChildElements()) {
    if (child.FTagName == tag) return &child;
  }
  return nullptr;
}

size_t TSVGElement::IndexOfChild(const TSVGNode& node) const {
  if (node.FParent != this) throw ESVGDOM(SErrNodeNotAChild);
  // Relies on Attach and RemoveChild keeping FIndex equal to the place in FChildren.
  return node.FIndex;
}

void TSVGElement::CheckNewChild(const TSVGNode* node, const char* messageIfNull) const {
  if (!node) throw ESVGDOM(messageIfNull);
  const TSVGElement* element = node->AsElement();
  // A text node or a childless element cannot be an ancestor of this one, which spares the walk in
  // the common case. The element itself is still checked, as it may be childless too.
  if (element != this && (!element || element->FChildren.empty())) return;
  for (const TSVGElement* ancestor = this; ancestor; ancestor = ancestor->FParent) {
    if (ancestor == element) throw ESVGDOM(SErrNodeContainsParent);
  }
}

TSVGNode& TSVGElement::Attach(size_t index, std::unique_ptr<TSVGNode> node) {
  TSVGNode& child = *node;
  child.FParent = this;
  child.FDocument = FDocument;
  child.FIndex = static_cast<int>(index);
  // An index equal to the size appends; a smaller one replaces the node there and destroys it.
  // Larger ones are not allowed.
  if (index == FChildren.size()) FChildren.emplace_back();
  FChildren[index] = std::move(node);
  FChildrenNumbered = false;
  // RegisterID climbs the parent links to see whether the child hangs under the root, so they must
  // be set first.
  if (FDocument && child.FIsElement) FDocument->RegisterID(*child.AsElement());
  return child;
}

void TSVGElement::RemoveChild(const TSVGNode& old) {
  // IndexOfChild throws for a node that is not a child, before anything changes. The erase
  // destroys `old`, so it must not be used afterwards.
  for (auto later = FChildren.erase(FChildren.begin() + IndexOfChild(old)); later != FChildren.end();
       ++later) {
    --(*later)->FIndex;
  }
  FChildrenNumbered = false;
}

void TSVGElement::NumberChildElements() const {
  int count = 0;
  std::unordered_map<std::string_view, int> countOfType;
  // Two passes, since the totals are known only after the first. For rect, g, rect the indexes are
  // 0, 1, 2, the indexes of type 0, 0, 1, the count 3 and the counts of type 2, 1, 2.
  for (const TSVGElement& child : ChildElements()) {
    child.FPosition = {.Index = count++, .IndexOfType = countOfType[child.FTagName]++};
  }
  for (const TSVGElement& child : ChildElements()) {
    child.FPosition.Count = count;
    child.FPosition.CountOfType = countOfType[child.FTagName];
  }
  FChildrenNumbered = true;
}

TSheetPosition TSVGElement::GetCSSPosition() const {
  // Numbering waits until a position is asked for, and one pass then serves all siblings until
  // Attach or RemoveChild clears the flag. Any new way to change FChildren has to clear it too.
  if (FParent && !FParent->FChildrenNumbered) FParent->NumberChildElements();
  return FPosition;
}

std::string TSVGElement::TextContent() const {
  std::string text;
  AppendText(*this, text);
  return text;
}

void TSVGElement::DumpTo(std::vector<std::string>& lines, int indent) const {
  // Two blanks for each level. There are no closing tags, so the indent alone shows the nesting.
  const std::string pad(2 * static_cast<size_t>(indent), ' ');
  std::string line = kiv::Concat(pad, "<", FTagName);
  for (const auto& [name, value] : FAttributes) line += kiv::Concat(" ", name, "=\"", value, "\"");
  lines.push_back(line + ">");
  for (const auto& child : FChildren) {
    if (const TSVGTextNode* node = child->AsText()) {
      lines.push_back(kiv::Concat(pad, "  \"", node->Text, "\""));
    } else {
      child->AsElement()->DumpTo(lines, indent + 1);
    }
  }
}

}  // namespace kivsvg
