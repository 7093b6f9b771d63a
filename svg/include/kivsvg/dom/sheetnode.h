#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kivsvg {

enum TSheetPseudoClass : uint8_t { pcLink, pcVisited };

// Where an element stands among its sibling elements, and among those with its tag. Indexes count from 0.
struct TSheetPosition {
  int Index = 0;
  int Count = 1;
  int IndexOfType = 0;
  int CountOfType = 1;
};

// An element as CSS selectors see it.
class ISheetNode {
 public:
  virtual ~ISheetNode() = default;

  virtual std::string_view GetCSSTypeName() const = 0;
  virtual std::span<const std::string> GetCSSClasses() const = 0;

  // Null if there is no such attribute.
  virtual const std::string* GetCSSExplicitAttribute(std::string_view name) const = 0;

  virtual const ISheetNode* GetCSSParent() const = 0;
  virtual const ISheetNode* GetCSSPreviousSibling() const = 0;
  virtual TSheetPosition GetCSSPosition() const = 0;

  // Whether it has no child at all, not even white space.
  virtual bool GetCSSEmpty() const = 0;

  virtual bool HasCSSPseudoClass(TSheetPseudoClass pseudoClass) const = 0;
};

}  // namespace kivsvg
