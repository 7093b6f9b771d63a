#include "style/cascade.h"

#include "css/parser.h"
#include "style/propertytable.h"

namespace kivsvg {
namespace {

constexpr size_t MaxCachedInlineBlocks = 4096;

TSheetResolver::TBlock ParseBlock(std::string_view text) {
  TSheetResolver::TBlock block;
  for (auto& [name, value, important] : css::ParseDeclarations(text)) {
    if (const auto property = FindProperty(name)) {
      if (SVGAcceptsValue(*property, value)) block.push_back({*property, important, std::move(value)});
    } else if (name == "marker" && kiv::ContainsText(value, "url(")) {
      for (const TSVGProperty marker : {prMarkerStart, prMarkerMid, prMarkerEnd})
        block.push_back({marker, important, value});
    }
  }
  return block;
}

}  // namespace

void TSheetResolver::AddSheet(std::string_view text) {
  if (kiv::Trim(text).empty()) return;
  ++FSheetCount;
  for (const css::TRule& rule : css::ParseRules(text)) {
    if (rule.AtKeyword.empty()) {
      for (css::TSelector& selector : css::ParseSelectors(rule.Prelude))
        FIndex.Add(std::move(selector), FBlocks.size());
      FBlocks.push_back(ParseBlock(rule.Block));
    } else if (TSVGFontFaceRule face; rule.AtKeyword == "font-face" && face.TryParse(rule.Block)) {
      FFontFaces.push_back(std::move(face));
    }
  }
}

const TSheetResolver::TBlock& TSheetResolver::InlineBlock(std::string_view text, TBlock& scratch) {
  if (text.empty()) return scratch;
  if (const TBlock* cached = kiv::FindValue(FInlineBlocks, text)) return *cached;
  TBlock& block = FInlineBlocks.size() < MaxCachedInlineBlocks ? FInlineBlocks[std::string(text)] : scratch;
  return block = ParseBlock(text);
}

TCascadedValues TSheetResolver::Cascade(const TSVGElement& element, const ISheetNode& node, TBlock& scratch) {
  TCascadedValues values;
  for (const auto& [name, value] : element.Attributes()) {
    if (const auto property = FindProperty(name)) values.Set(*property, value);
  }

  TSVGProperties settled;
  const auto apply = [&](const TBlock& block) {
    for (const auto& [property, important, value] : block) {
      if (important || !settled.Contains(property)) values.Set(property, value);
      if (important) settled.Include(property);
    }
  };
  FIndex.Match(node, FMatches);
  for (const css::TMatch& match : FMatches) apply(FBlocks[match.Rule]);
  apply(InlineBlock(element.GetAttribute("style"), scratch));
  return values;
}

}  // namespace kivsvg
