// Turning `use` elements into groups that hold copies of what they refer to.

#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <kivsvg/dom/document.h>
#include <kivsvg/types/length.h>

namespace kivsvg {

// urTooDeep also stands for copies beyond MaxExpansionBytes.
enum TSVGUseResult : uint8_t { urOK, urNoReference, urCycle, urTooDeep, urNotAUse };

// Expands references within one document, which it borrows.
class TSVGUseExpander {
 public:
  explicit TSVGUseExpander(const TSVGDocument& document) : FDocument(document) {}

  int MaxDepth = 16;                // How many further uses may be reached, one through the other.
  TSVGLengthContext LengthContext;  // For an x or y that has a unit.

  // Called for each finished group, the innermost first, with the `use` that it stands for. The group's only
  // child is the copy; symbol and svg copies get no treatment of their own unless this gives it.
  std::function<void(const TSVGElement& use, TSVGElement& group)> OnExpanded;

  // Makes the group for a `use`, with the uses inside it expanded too. Null unless the result is urOK.
  TSVGUseResult Expand(const TSVGElement& use, std::unique_ptr<TSVGElement>& group);

  // Replaces each `use` below `element` by its group, up to the first that fails.
  TSVGUseResult ExpandSubtree(TSVGElement& element);

  // How much the last of those two calls copied, whether or not it succeeded.
  size_t CopiedBytes() const { return FCopiedBytes; }

 private:
  TSVGUseResult ExpandInto(const TSVGElement& use, int depth, std::unique_ptr<TSVGElement>& group);
  TSVGUseResult ExpandNested(TSVGElement& element, int depth);

  const TSVGDocument& FDocument;
  std::vector<const TSVGElement*> FActive;  // The targets that are being expanded.
  size_t FCopiedBytes = 0;
};

// Sets the Origin of each element of a copy to its counterpart.
void LinkToOrigin(TSVGElement& copy, const TSVGElement& source);

// Copies all attributes but x, y, width, height, href and id.
void CopyUseAttributes(const TSVGElement& use, TSVGElement& group);

// A group with those attributes, moved by the x and y of the `use`, that holds a linked copy of `target`.
std::unique_ptr<TSVGElement> CreateUseGroup(const TSVGElement& use, const TSVGElement& target,
                                            const TSVGLengthContext& context);

}  // namespace kivsvg
