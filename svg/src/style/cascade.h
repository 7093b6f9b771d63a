#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/stringmap.h>
#include <kivsvg/style/properties.h>
#include <kivsvg/style/sheets.h>

#include "css/ruleindex.h"

namespace kivsvg {

// The text that won for each property that is declared at all.
struct TCascadedValues {
  TSVGProperties Declared;
  std::array<std::string_view, SVGPropertyCount> Texts;

  void Set(TSVGProperty property, std::string_view text) {
    Declared.Include(property);
    Texts[property] = text;
  }
};

// The rules of one document.
class TSheetResolver {
 public:
  struct TDeclaration {
    TSVGProperty Property;
    bool Important;
    std::string Value;
  };
  using TBlock = std::vector<TDeclaration>;

  void AddSheet(std::string_view text);

  int SheetCount() const { return FSheetCount; }
  const TSVGFontFaceRuleArray& FontFaces() const { return FFontFaces; }

  // From the weakest to the strongest: the attributes of `element`, the rules that match `node`, the style
  // attribute of `element`, and the important declarations of those two. The texts may lie in `scratch`.
  TCascadedValues Cascade(const TSVGElement& element, const ISheetNode& node, TBlock& scratch);

 private:
  const TBlock& InlineBlock(std::string_view text, TBlock& scratch);

  css::TRuleIndex FIndex;
  std::vector<TBlock> FBlocks;
  kiv::TStringMap<TBlock> FInlineBlocks;  // Drawing programs repeat a few style attributes very often.
  std::vector<css::TMatch> FMatches;
  TSVGFontFaceRuleArray FFontFaces;
  int FSheetCount = 0;
};

}  // namespace kivsvg
