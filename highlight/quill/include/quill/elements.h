// A Markdown document: a tree of blocks, whose text blocks hold trees of inline nodes. For one thread at a
// time.
//
// Lines count from 1. A block owns its children and a node its own; everything else only points.

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <kiv/core/stringmap.h>
#include <quill/utils.h>

namespace quill {

enum TTextNodeKind : uint8_t {
  nkText,  // A line break that is only one in the source is "\n".
  nkLineBreak,
  nkCode,
  nkHtml,
  nkEmphasis,
  nkStrong,
  nkLink,         // With the attribute "href", and perhaps "title".
  nkImage,        // With "src", and perhaps "title". Its children are its description.
  nkFootnoteRef,  // With "label"; once it is resolved, with "number" and "refindex".
  nkSpan,         // [text]{attributes}; or a marker, with "marker", "argument" and "value".
};

struct TMarkdownTextNode {
  TTextNodeKind Kind = nkText;
  int Line = 0;
  std::string Text;
  TMarkdownAttributes Attributes;
  std::vector<TMarkdownTextNode> Children;
};

using TMarkdownTextNodeList = std::vector<TMarkdownTextNode>;

// The text without its markup.
std::string PlainText(const TMarkdownTextNodeList& nodes);

class TMarkdownContainerBlock;

class TMarkdownBlock {
 public:
  explicit TMarkdownBlock(int line = 0) : Line(line) {}
  TMarkdownBlock(const TMarkdownBlock&) = delete;
  TMarkdownBlock& operator=(const TMarkdownBlock&) = delete;
  virtual ~TMarkdownBlock() = default;

  int Line;
  TMarkdownAttributes Attributes;
  bool Closed = false;  // No further line of the source will be added to it.

  TMarkdownContainerBlock* Parent() const { return FParent; }

  // Its place among the children of its parent, which it must have.
  size_t Index() const;

  std::string_view ID() const { return Attributes.Get("id"); }
  void SetID(std::string_view id) { Attributes.Set("id", id); }

  // See TMarkdownAttributes::Apply.
  bool ApplyAttributes(std::string_view text, bool keepId = false) { return Attributes.Apply(text, keepId); }

  virtual std::string PlainText() const { return {}; }

  // The inline nodes that the block itself holds, as its text or its caption; null if it is not of such a
  // kind.
  virtual TMarkdownTextNodeList* InlineNodes() { return nullptr; }

  // The block as a T if that is exactly its class, and otherwise null.
  template <class T>
  T* As() {
    return typeid(*this) == typeid(T) ? static_cast<T*>(this) : nullptr;
  }
  template <class T>
  const T* As() const {
    return typeid(*this) == typeid(T) ? static_cast<const T*>(this) : nullptr;
  }

  virtual TMarkdownContainerBlock* AsContainer() { return nullptr; }

 private:
  friend class TMarkdownContainerBlock;

  TMarkdownContainerBlock* FParent = nullptr;
};

using TMarkdownBlockPtr = std::unique_ptr<TMarkdownBlock>;

class TMarkdownContainerBlock : public TMarkdownBlock {
 public:
  using TMarkdownBlock::TMarkdownBlock;

  const std::vector<TMarkdownBlockPtr>& Children() const { return FChildren; }
  TMarkdownBlock* FirstChild() const { return FChildren.empty() ? nullptr : FChildren.front().get(); }
  TMarkdownBlock* LastChild() const { return FChildren.empty() ? nullptr : FChildren.back().get(); }

  template <class T>
  T& Add(std::unique_ptr<T> child) {
    return static_cast<T&>(AddBlock(std::move(child)));
  }

  // Hands over all children, to be moved elsewhere or added again.
  std::vector<TMarkdownBlockPtr> TakeChildren();

  // These destroy a child. Call TMarkdownDocument::Forget first, if the document may point into it.
  void ReplaceChild(size_t index, TMarkdownBlockPtr child);
  void DeleteChild(size_t index);

  // That of the children, with line breaks between them.
  std::string PlainText() const override;

  TMarkdownContainerBlock* AsContainer() override { return this; }

 private:
  TMarkdownBlock& AddBlock(TMarkdownBlockPtr child);

  std::vector<TMarkdownBlockPtr> FChildren;
};

// Calls `visit` for a block and then for all that are in it, in the order of the source. It may change the
// children of the block that it is given.
void ForEachBlock(TMarkdownBlock& root, auto&& visit) {
  visit(root);
  if (const TMarkdownContainerBlock* container = root.AsContainer()) {
    for (const TMarkdownBlockPtr& child : container->Children()) ForEachBlock(*child, visit);
  }
}

// The same for a node.
void ForEachNode(TMarkdownTextNode& root, auto&& visit) {
  visit(root);
  for (TMarkdownTextNode& child : root.Children) ForEachNode(child, visit);
}

// The text of a paragraph, a heading or a table's cell.
struct TMarkdownTextBlock : TMarkdownBlock {
  using TMarkdownBlock::TMarkdownBlock;

  std::string Text;  // As in the source, without the prefixes of containers, and with LF between its lines.
  TMarkdownTextNodeList Nodes;

  std::string PlainText() const override { return quill::PlainText(Nodes); }
  TMarkdownTextNodeList* InlineNodes() override { return &Nodes; }
};

// Has one child, its text block, also in a tight list.
struct TMarkdownParagraphBlock : TMarkdownContainerBlock {
  using TMarkdownContainerBlock::TMarkdownContainerBlock;

  int HeadingLevel = 0;  // 1 or 2 if it is underlined.
};

// A heading after "#", with one child, its text block.
struct TMarkdownHeadingBlock : TMarkdownContainerBlock {
  using TMarkdownContainerBlock::TMarkdownContainerBlock;

  int Level = 1;
};

struct TMarkdownQuoteBlock : TMarkdownContainerBlock {
  using TMarkdownContainerBlock::TMarkdownContainerBlock;
};

enum TAlertType : uint8_t { atNote, atTip, atImportant, atWarning, atCaution, atDanger };
inline constexpr std::array<std::string_view, atDanger + 1> ALERTTYPENAMES = {
    "note", "tip", "important", "warning", "caution", "danger"};

struct TMarkdownAlertBlock : TMarkdownContainerBlock {
  using TMarkdownContainerBlock::TMarkdownContainerBlock;

  TAlertType AlertType = atNote;
};

struct TMarkdownListBlock : TMarkdownContainerBlock {
  using TMarkdownContainerBlock::TMarkdownContainerBlock;

  char Marker = '-';  // The bullet, or the "." or ")" after the numbers.
  int Start = 1;
  bool Tight = true;  // No empty lines separate its items or their blocks.

  bool IsOrdered() const { return Marker == '.' || Marker == ')'; }
};

enum TTaskState : uint8_t { tsNone, tsOpen, tsDone };

struct TMarkdownListItemBlock : TMarkdownContainerBlock {
  using TMarkdownContainerBlock::TMarkdownContainerBlock;

  TTaskState TaskState = tsNone;
};

struct TMarkdownCodeBlock : TMarkdownBlock {
  using TMarkdownBlock::TMarkdownBlock;

  std::string Info;  // What follows the opening fence.
  std::string Text;  // With LF after each line.

  // The first word of Info.
  std::string_view Language() const { return std::string_view(Info).substr(0, Info.find_first_of(" \t")); }
  std::string PlainText() const override { return Text; }
};

struct TMarkdownRuleBlock : TMarkdownBlock {
  using TMarkdownBlock::TMarkdownBlock;
};

struct TMarkdownHtmlBlock : TMarkdownBlock {
  using TMarkdownBlock::TMarkdownBlock;

  std::string Text;
};

// HTML that starts with a comment. One that is nothing but <!-- name[argument]: value --> is a marker, if the
// parser looks for those; the argument or the value may be missing.
struct TMarkdownCommentBlock : TMarkdownHtmlBlock {
  using TMarkdownHtmlBlock::TMarkdownHtmlBlock;

  std::string MarkerName;
  std::string MarkerArgument;
  std::string MarkerValue;

  bool IsMarker() const { return !MarkerName.empty(); }
};

// What a table and a figure have in common.
struct TMarkdownCaptionedBlock : TMarkdownContainerBlock {
  using TMarkdownContainerBlock::TMarkdownContainerBlock;

  TMarkdownTextNodeList Caption;

  TMarkdownTextNodeList* InlineNodes() override { return &Caption; }
};

enum TCellAlign : uint8_t { caNone, caLeft, caCenter, caRight };

// Its children are its rows, the header first.
struct TMarkdownTableBlock : TMarkdownCaptionedBlock {
  using TMarkdownCaptionedBlock::TMarkdownCaptionedBlock;

  std::vector<TCellAlign> Columns;
};

// Its children are text blocks, its cells.
struct TMarkdownTableRowBlock : TMarkdownContainerBlock {
  using TMarkdownContainerBlock::TMarkdownContainerBlock;
};

// Has one child, a text block that holds only the image.
struct TMarkdownFigureBlock : TMarkdownCaptionedBlock {
  using TMarkdownCaptionedBlock::TMarkdownCaptionedBlock;

  const TMarkdownTextNode& Image() const { return FirstChild()->InlineNodes()->front(); }
};

// [^name]: blocks
struct TMarkdownFootnoteBlock : TMarkdownContainerBlock {
  using TMarkdownContainerBlock::TMarkdownContainerBlock;

  std::string Name;
  int Number = 0;  // In the order of first reference; 0 without any.
};

// ::name text
struct TMarkdownDirectiveBlock : TMarkdownTextBlock {
  using TMarkdownTextBlock::TMarkdownTextBlock;

  std::string Name;
};

struct TMarkdownMarker {
  std::string Name;
  std::string Argument;
  std::string Value;
  TMarkdownBlock* Block = nullptr;
  TMarkdownTextNode* Node = nullptr;  // Null if the block itself is the marker.
  int Index = -1;  // Of the node, or of the one that holds it, among the block's inline nodes.
};

class TMarkdownDocument : public TMarkdownContainerBlock {
 public:
  using TMarkdownContainerBlock::TMarkdownContainerBlock;

  std::vector<TMarkdownFootnoteBlock*> UsedFootnotes;  // By their numbers.
  size_t SourceSize = 0;  // Of the text that it was read from, by which the HTML writer sizes its output.
  std::vector<TMarkdownMarker> Markers;

  // The block that has an id, or holds the span that has it; null if there is none. Of two with one id the
  // first counts, and AddAnchor returns whether this is it.
  TMarkdownBlock* FindAnchor(std::string_view id) const;
  bool AddAnchor(std::string_view id, TMarkdownBlock& block);

  // The same for footnotes, whose names ignore case.
  TMarkdownFootnoteBlock* FindFootnoteDef(std::string_view name) const;
  bool AddFootnoteDef(TMarkdownFootnoteBlock& footnote);

  // Drops the anchors, footnotes and markers of a block and of those in it. With an heir, that gets the
  // anchors.
  void Forget(TMarkdownBlock& block, TMarkdownBlock* heir = nullptr);

 private:
  kiv::TStringMap<TMarkdownBlock*> FAnchors;
  std::unordered_map<const TMarkdownBlock*, std::vector<std::string>> FAnchorsOfBlock;
  kiv::TTextMap<TMarkdownFootnoteBlock*> FFootnotes;
};

}  // namespace quill
