// The nodes of the tree. An element owns its children; every other pointer here only borrows.

#pragma once

#include <concepts>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kivsvg/dom/kinds.h>
#include <kivsvg/dom/sheetnode.h>
#include <kivsvg/strings.h>
#include <kivsvg/types/basics.h>

namespace kivsvg {

class TSVGDocument;
class TSVGElement;
class TSVGTextNode;

class ESVGDOM : public ESVGError {
 public:
  using ESVGError::ESVGError;
};

// An element or a text node.
class TSVGNode {
 public:
  TSVGNode(const TSVGNode&) = delete;
  TSVGNode& operator=(const TSVGNode&) = delete;
  virtual ~TSVGNode() = default;

  TSVGElement* Parent() const { return FParent; }
  TSVGDocument* Document() const { return FDocument; }

  // The index among the parent's children, text nodes included; -1 without a parent.
  int NodeIndex() const { return FIndex; }

  // The number of ancestors.
  int Depth() const;

  // The node itself, or null if it is of the other sort.
  TSVGElement* AsElement();
  const TSVGElement* AsElement() const;
  const TSVGTextNode* AsText() const;

  // A deep copy without a parent and without a document.
  std::unique_ptr<TSVGNode> Clone() const;

  // Makes `document` that of the node and of everything below it. Registers no ids.
  void AdoptInto(TSVGDocument* document);

 private:
  friend TSVGDocument;
  friend TSVGElement;
  friend TSVGTextNode;

  explicit TSVGNode(bool isElement) : FIsElement(isElement) {}

  TSVGElement* FParent = nullptr;
  TSVGDocument* FDocument = nullptr;
  int FIndex = -1;
  bool FIsElement;
};

class TSVGTextNode final : public TSVGNode {
 public:
  explicit TSVGTextNode(std::string text) : TSVGNode(false), Text(std::move(text)) {}

  std::string Text;  // With entities expanded and white space untouched.
};

struct TSVGAttribute {
  std::string Name;
  std::string Value;
};

// Elements in document order, for a range-based for. The current one must not be removed meanwhile.
class TSVGElementRange {
 public:
  // `first` and its following siblings; or, with `top`, all from `first` on that lie in the subtree of `top`.
  explicit TSVGElementRange(TSVGElement* first, const TSVGElement* top = nullptr)
      : FCurrent(first), FTop(top) {}

  TSVGElementRange begin() const { return *this; }
  std::nullptr_t end() const { return nullptr; }
  bool operator==(std::nullptr_t) const { return FCurrent == nullptr; }
  TSVGElement& operator*() const { return *FCurrent; }
  TSVGElementRange& operator++();

 private:
  TSVGElement* FCurrent;
  const TSVGElement* FTop;
};

// Create elements with CreateSVGElement. Names are case-sensitive. An index that is out of range raises
// std::out_of_range.
class TSVGElement : public TSVGNode, public ISheetNode {
 public:
  explicit TSVGElement(std::string_view tag) : TSVGElement(tag, ekUnknown) {}
  ~TSVGElement() override;

  // In a copy made for a `use`, the element that it was copied from, and as which selectors see it.
  const TSVGElement* Origin = nullptr;

  const std::string& TagName() const { return FTagName; }
  TSVGElementKind Kind() const { return FKind; }
  virtual bool IsContainer() const;

  // A deep copy of the same class, without a parent, a document or an origin.
  std::unique_ptr<TSVGElement> Clone() const;

  // Roughly the bytes that a copy takes.
  size_t MemorySize() const;

  // Attributes keep the order in which they were first set. A view of a value is valid until the next change.
  std::span<const TSVGAttribute> Attributes() const { return FAttributes; }
  int GetAttributeCount() const { return static_cast<int>(FAttributes.size()); }
  const std::string& GetAttributeName(int index) const { return FAttributes.at(index).Name; }
  const std::string* FindAttribute(std::string_view name) const;
  bool HasAttribute(std::string_view name) const { return FindAttribute(name) != nullptr; }
  std::string_view AttributeDef(std::string_view name, std::string_view fallback) const;
  std::string_view GetAttribute(std::string_view name) const { return AttributeDef(name, {}); }
  std::string_view GetID() const { return GetAttribute("id"); }

  // These keep the class list and the document's id index up to date.
  void SetAttribute(std::string_view name, std::string_view value);
  void RemoveAttribute(std::string_view name);

  int GetClassCount() const { return static_cast<int>(FClasses.size()); }
  const std::string& GetClassName(int index) const { return FClasses.at(index); }
  bool HasClass(std::string_view name) const;

  std::span<const std::unique_ptr<TSVGNode>> Children() const { return FChildren; }
  int GetChildCount() const { return static_cast<int>(FChildren.size()); }
  TSVGNode& GetChild(int index) const { return *FChildren.at(index); }

  // The children that are elements; and the element itself with all elements below it.
  TSVGElementRange ChildElements() const { return TSVGElementRange(FirstElementChild()); }
  TSVGElementRange Subtree() const { return TSVGElementRange(const_cast<TSVGElement*>(this), this); }

  // Null if there is none.
  TSVGElement* FirstElementChild() const { return ElementFrom(0, 1); }
  TSVGElement* FindChildElement(std::string_view tag) const;
  TSVGElement* NextElementSibling() const;
  TSVGElement* PreviousElementSibling() const;

  // The new child, but not what lies below it, gets this element's document and has its id registered. These
  // raise ESVGDOM, and leave `node` with the caller, if it is null or contains this element, or if `old` is
  // no child.
  template <std::derived_from<TSVGNode> T>
  T& AppendChild(std::unique_ptr<T>&& node) {
    CheckNewChild(node.get(), SErrAppendNilNode);
    return static_cast<T&>(Attach(FChildren.size(), std::move(node)));
  }
  template <std::derived_from<TSVGNode> T>
  T& ReplaceChild(const TSVGNode& old, std::unique_ptr<T>&& node) {
    const size_t index = IndexOfChild(old);
    CheckNewChild(node.get(), SErrReplaceWithNothing);
    return static_cast<T&>(Attach(index, std::move(node)));
  }
  void RemoveChild(const TSVGNode& old);

  // All the text below the element.
  std::string TextContent() const;

  // Appends a line for each node of the subtree, indented by two blanks a level. Nothing is escaped.
  void DumpTo(std::vector<std::string>& lines, int indent = 0) const;

  std::string_view GetCSSTypeName() const final { return FTagName; }
  std::span<const std::string> GetCSSClasses() const final { return FClasses; }
  const std::string* GetCSSExplicitAttribute(std::string_view name) const final {
    return FindAttribute(name);
  }
  const ISheetNode* GetCSSParent() const final { return Parent(); }
  const ISheetNode* GetCSSPreviousSibling() const final { return PreviousElementSibling(); }
  TSheetPosition GetCSSPosition() const final;
  bool GetCSSEmpty() const final { return FChildren.empty(); }
  bool HasCSSPseudoClass(TSheetPseudoClass pseudoClass) const override;

  // The same as NodeIndex. It counts text nodes, so selectors use GetCSSPosition.
  int GetCSSIndex() const { return NodeIndex(); }

 protected:
  TSVGElement(std::string_view tag, TSVGElementKind kind) : TSVGNode(true), FTagName(tag), FKind(kind) {}

  // A new element of this one's class and tag, for Clone to fill. Every descendant class overrides it.
  virtual std::unique_ptr<TSVGElement> CreateBlank() const;

 private:
  friend TSVGDocument;

  TSVGElement* ElementFrom(int index, int step) const;
  size_t IndexOfChild(const TSVGNode& node) const;
  void CheckNewChild(const TSVGNode* node, const char* messageIfNull) const;
  TSVGNode& Attach(size_t index, std::unique_ptr<TSVGNode> node);
  void NumberChildElements() const;
  void LeaveIndex();

  std::string FTagName;
  std::vector<TSVGAttribute> FAttributes;
  std::vector<std::string> FClasses;
  std::vector<std::unique_ptr<TSVGNode>> FChildren;
  TSVGDocument* FIndexedIn = nullptr;  // The document whose id index may refer to this element.
  mutable TSheetPosition FPosition;    // Valid while the parent's FChildrenNumbered is set.
  mutable bool FChildrenNumbered = false;
  TSVGElementKind FKind;
};

inline TSVGElement* TSVGNode::AsElement() { return FIsElement ? static_cast<TSVGElement*>(this) : nullptr; }

inline const TSVGElement* TSVGNode::AsElement() const {
  return FIsElement ? static_cast<const TSVGElement*>(this) : nullptr;
}

inline const TSVGTextNode* TSVGNode::AsText() const {
  return FIsElement ? nullptr : static_cast<const TSVGTextNode*>(this);
}

}  // namespace kivsvg
