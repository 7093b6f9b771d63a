/*
 * Turns style sheets and style attributes into blocks of property values, and lays those over an
 * element's own attributes. AddSheet parses a sheet once, keeping its blocks and indexing their
 * selectors by block number; Cascade matches an element against that index and applies the blocks
 * found. Sheets and inline styles share one parser, so shorthands are expanded before anything is
 * applied. Cascade writes to the match list and the inline cache held here, so calls on one
 * resolver must not overlap.
 */
#include "style/cascade.h"

#include <algorithm>

#include "css/parser.h"
#include "style/propertytable.h"
#include "types/keywords.h"

namespace kivsvg {
namespace {

constexpr size_t MaxCachedInlineBlocks = 4096;

// Whether a word before the size of a font shorthand gives its style, variant or weight. The weight's own
// reader takes anything, so its values are named here.
bool IsFontPart(TSVGProperty property, std::string_view word) {
  if (property != prFontWeight) return SVGAcceptsValue(property, word);
  static constexpr std::string_view Weights[] = {"bold", "bolder", "lighter", "100", "200", "300",
                                                 "400",  "500",    "600",     "700", "800", "900"};
  return std::ranges::any_of(Weights, [&](std::string_view weight) { return IsKeyword(word, weight); });
}

// The font shorthand of CSS 2: [style || variant || weight]? size [/line-height]? family. What it leaves out
// takes its initial value; the line height has no part in SVG text. False, and nothing added, if it is not
// valid.
bool ExpandFont(std::string_view value, bool important, TSheetResolver::TBlock& block) {
  std::string_view rest = kiv::Trim(value);
  const auto takeWord = [&rest] {
    // Stopping at the slash parts "12px/1.5" into the size and a rest that begins with "/1.5".
    const std::string_view word = rest.substr(0, rest.find_first_of(" \t\r\n\f/"));
    rest = kiv::TrimLeft(rest.substr(word.size()));
    return word;
  };
  std::string_view parts[] = {"normal", "normal", "normal"};  // Style, variant, weight.
  const TSVGProperty properties[] = {prFontStyle, prFontVariant, prFontWeight};
  std::string_view size = takeWord();
  // In "italic bold 12px/1.5 Arial" two words fill parts, then 12px fits none and ends the loop,
  // still held in `size`. After three such words the fourth is the size.
  for (int words = 0; words < 3 && !IsKeyword(size, "inherit"); ++words, size = takeWord()) {
    // Uses up one of the three words but sets nothing, as the parts start out normal.
    if (IsKeyword(size, "normal")) continue;
    const auto* const property =
        std::ranges::find_if(properties, [&](TSVGProperty candidate) { return IsFontPart(candidate, size); });
    if (property == std::end(properties)) break;
    parts[property - properties] = size;
  }
  if (IsKeyword(size, "inherit") && rest.empty()) {
    for (const TSVGProperty property : {prFontStyle, prFontVariant, prFontWeight, prFontSize, prFontFamily})
      block.push_back({property, important, "inherit"});
    return true;
  }
  if (rest.starts_with('/')) {
    rest = kiv::TrimLeft(rest.substr(1));
    takeWord();
  }
  if (!SVGAcceptsValue(prFontSize, size) || rest.empty() || !SVGAcceptsValue(prFontFamily, rest))
    return false;
  // The defaults are added too, so "font-weight: bold; font: 12px Arial" ends with a normal
  // weight.
  for (size_t i = 0; i < std::size(properties); ++i)
    block.push_back({properties[i], important, std::string(parts[i])});
  block.push_back({prFontSize, important, std::string(size)});
  block.push_back({prFontFamily, important, std::string(rest)});
  return true;
}

TSheetResolver::TBlock ParseBlock(std::string_view text) {
  TSheetResolver::TBlock block;
  for (auto& [name, value, important] : css::ParseDeclarations(text)) {
    if (const auto property = FindProperty(name)) {
      // A refused value is dropped here, so an earlier valid one for the same property still
      // stands.
      if (SVGAcceptsValue(*property, value)) block.push_back({*property, important, std::move(value)});
    } else if (name == "marker" && kiv::ContainsText(value, "url(")) {
      for (const TSVGProperty marker : {prMarkerStart, prMarkerMid, prMarkerEnd})
        block.push_back({marker, important, value});
    } else if (name == "font") {
      ExpandFont(value, important, block);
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
  // Once the cache is full, a new text is parsed into `scratch`, and the result lasts only until
  // the caller changes that.
  TBlock& block = FInlineBlocks.size() < MaxCachedInlineBlocks ? FInlineBlocks[std::string(text)] : scratch;
  return block = ParseBlock(text);
}

TCascadedValues TSheetResolver::Cascade(const TSVGElement& element, const ISheetNode& node, TBlock& scratch) {
  TCascadedValues values;
  // Attributes go in first, so any matching declaration replaces them.
  for (const auto& [name, value] : element.Attributes()) {
    if (const auto property = FindProperty(name)) values.Set(*property, value);
  }

  TSVGProperties settled;
  const auto apply = [&](const TBlock& block) {
    for (const auto& [property, important, value] : block) {
      // Later blocks win, except over an important value: after "fill: red !important" a plain
      // blue is skipped, but an important blue still replaces it.
      if (important || !settled.Contains(property)) values.Set(property, value);
      if (important) settled.Include(property);
    }
  };
  FIndex.Match(node, FMatches);
  for (const css::TMatch& match : FMatches) apply(FBlocks[match.Rule]);
  // Applied last, so at equal importance the style attribute beats the sheets.
  apply(InlineBlock(element.GetAttribute("style"), scratch));
  return values;
}

}  // namespace kivsvg
