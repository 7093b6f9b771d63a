// Conditional processing (SVG 1.1, section 5.8).

#include "conditions.h"

#include <algorithm>
#include <vector>

#include "types/keywords.h"

namespace kivsvg {
namespace {

constexpr std::string_view FeaturePrefix = "http://www.w3.org/TR/SVG11/feature#";
// Names without the prefix, compared exactly. An element that requires a feature not listed here
// is not drawn.
constexpr std::string_view SupportedFeatures[] = {"CoreAttribute",
                                                  "Structure",
                                                  "BasicStructure",
                                                  "ContainerAttribute",
                                                  "ConditionalProcessing",
                                                  "Style",
                                                  "Shape",
                                                  "Gradient",
                                                  "Pattern",
                                                  "PaintAttribute",
                                                  "BasicPaintAttribute",
                                                  "OpacityAttribute",
                                                  "GraphicsAttribute",
                                                  "BasicGraphicsAttribute",
                                                  "Clip",
                                                  "BasicClip",
                                                  "Mask",
                                                  "Image",
                                                  "Text",
                                                  "BasicText",
                                                  "ViewportAttribute",
                                                  "XlinkAttribute"};

// The items are views into `list`, whose text must outlive them. Trimming matters when only commas
// separate: "en, fr" would otherwise yield " fr". Blank items are dropped, so "en,,fr" gives two.
std::vector<std::string_view> SplitConditionList(std::string_view list, std::string_view separators) {
  std::vector<std::string_view> items;
  while (!list.empty()) {
    if (const std::string_view item = kiv::Trim(NextWord(list, separators)); !item.empty())
      items.push_back(item);
  }
  return items;
}

bool IsSupported(std::string_view feature) {
  // The prefix test must come first: it ensures that substr starts within the text and cannot
  // throw.
  return feature.starts_with(FeaturePrefix) &&
         std::ranges::count(SupportedFeatures, feature.substr(FeaturePrefix.size())) > 0;
}

bool LanguageMatches(std::string_view item, std::string_view language) {
  // The item "en-US" matches the language "en" through the part before its hyphen, but the item
  // "en" does not match "en-US". Without a hyphen, find gives npos and substr the whole item.
  return kiv::SameText(item, language) || kiv::SameText(item.substr(0, item.find('-')), language);
}

}  // namespace

bool ConditionsPass(const TSVGElement& element, std::string_view language) {
  // No extension is supported, so naming even one fails.
  if (!SplitConditionList(element.GetAttribute("requiredExtensions"), WhiteSpaceOrComma).empty())
    return false;
  if (const std::string* list = element.FindAttribute("requiredFeatures")) {
    const auto features = SplitConditionList(*list, WhiteSpaceOrComma);
    // all_of holds for an empty list, so an attribute that is present but blank has to be refused
    // separately; an absent one passes.
    if (features.empty() || !std::ranges::all_of(features, IsSupported)) return false;
  }
  const std::string* const languages = element.FindAttribute("systemLanguage");
  // An absent attribute passes, whereas any_of is false for an empty list, so a blank one fails.
  return !languages || std::ranges::any_of(SplitConditionList(*languages, ","), [&](std::string_view item) {
    return LanguageMatches(item, language);
  });
}

}  // namespace kivsvg
