// An element's attributes, and what follows from `class`, `id` and `href`.

#include <kivsvg/dom/element.h>

#include <algorithm>

#include <kiv/core/text.h>
#include <kivsvg/dom/document.h>

namespace kivsvg {
namespace {

// A name in double quotes may hold blanks.
std::vector<std::string> SplitClasses(std::string_view text) {
  // For example, a "b c" d gives the three names a, b c and d.
  std::vector<std::string> names;
  while (!(text = kiv::TrimLeft(text)).empty()) {
    const bool quoted = text.front() == '"';
    if (quoted) text.remove_prefix(1);
    // The byte is compared unsigned, since UTF-8 bytes above 0x7F could be negative as char and
    // would then pass for blanks.
    const auto end =
        std::find_if(text.begin(), text.end(), [&](uint8_t c) { return quoted ? c == '"' : c <= ' '; });
    names.emplace_back(text.begin(), end);
    // Also drops the closing quote or blank, which the last name may not have.
    text.remove_prefix(std::min(names.back().size() + 1, text.size()));
  }
  return names;
}

}  // namespace

const std::string* TSVGElement::FindAttribute(std::string_view name) const {
  for (const TSVGAttribute& attribute : FAttributes) {
    if (attribute.Name == name) return &attribute.Value;
  }
  return nullptr;
}

// An attribute that is present but empty gives its empty value, not the fallback. The result is a
// view, valid only while the attribute or the fallback stays unchanged.
std::string_view TSVGElement::AttributeDef(std::string_view name, std::string_view fallback) const {
  const std::string* value = FindAttribute(name);
  return value ? *value : fallback;
}

void TSVGElement::SetAttribute(std::string_view name, std::string_view value) {
  const bool isID = name == "id";
  const bool isClass = name == "class";
  // Has to happen while the old id is still stored, because LeaveIndex looks the entry up by it.
  if (isID) LeaveIndex();

  const auto present = std::find_if(FAttributes.begin(), FAttributes.end(),
                                    [&](const TSVGAttribute& attribute) { return attribute.Name == name; });
  if (present != FAttributes.end()) {
    present->Value = value;
  } else {
    FAttributes.push_back({std::string(name), std::string(value)});
  }
  // Only now, since `value` may have been a view of one of the old classes.
  if (isClass) FClasses = SplitClasses(GetAttribute("class"));
  if (isID && FDocument) FDocument->RegisterID(*this);
}

void TSVGElement::RemoveAttribute(std::string_view name) {
  if (name == "class") FClasses.clear();
  if (name == "id" && FIndexedIn) std::exchange(FIndexedIn, nullptr)->UnregisterID(GetID());
  // The key is a copy, since `name` may be a view into an attribute that is overwritten as the
  // others move up.
  std::erase_if(FAttributes,
                [key = std::string(name)](const auto& attribute) { return attribute.Name == key; });
}

void TSVGElement::LeaveIndex() {
  TSVGDocument* document = std::exchange(FIndexedIn, nullptr);
  // Another element with the same id may have taken over the entry since, and must keep it.
  // Clearing FIndexedIn first makes a second call do nothing.
  if (document && document->ElementByID(GetID()) == this) document->UnregisterID(GetID());
}

bool TSVGElement::HasClass(std::string_view name) const {
  return std::find(FClasses.begin(), FClasses.end(), name) != FClasses.end();
}

// Tells visited links from unvisited ones; a link counts as unvisited when the document has no
// history. An element without a target matches neither.
bool TSVGElement::HasCSSPseudoClass(TSheetPseudoClass pseudoClass) const {
  if (FKind != ekA || !FDocument) return false;
  std::string_view href = GetAttribute("href");
  if (href.empty()) href = GetAttribute("xlink:href");
  if (href.empty()) return false;
  const bool visited = FDocument->LinkHistory && FDocument->LinkHistory->IsVisited(href, FDocument->BaseURI);
  return visited == (pseudoClass == pcVisited);
}

}  // namespace kivsvg
