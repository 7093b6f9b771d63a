/*
 * Maps tag names to the classes that implement them. A constant table generated from the list of
 * standard elements fills the registry on its first use, and RegisterSVGElement adds further
 * classes. Creation looks the tag up there and falls back to the unknown element, so a tag that
 * nobody registered still yields an element.
 */
#include <kivsvg/dom/classes.h>

#include <iterator>
#include <map>

#include <kiv/core/format.h>

namespace kivsvg {
namespace {

#define KIVSVG_DESCRIPTOR(name, tag, isContainer) \
  TSVGElementClass::Of<TSVG##name##Element>(tag, "TSVG" #name "Element"),
constexpr TSVGElementClass StandardClasses[] = {KIVSVG_STANDARD_ELEMENTS(KIVSVG_DESCRIPTOR)};
constexpr auto UnknownClass = TSVGElementClass::Of<TSVGUnknownElement>("", "TSVGUnknownElement");

#define KIVSVG_IS_CONTAINER(name, tag, isContainer) isContainer,
// Indexed by FKind. The standard elements start at index 2, so their order in the list has to
// match the order of the kinds.
constexpr bool IsContainerKind[] = {false, false, KIVSVG_STANDARD_ELEMENTS(KIVSVG_IS_CONTAINER)};

using TRegistry = std::map<std::string_view, TSVGElementClass>;

TRegistry RegisterStandardElements() {
  TRegistry registry;
  // The keys are views, so the characters of a tag must outlive the registry.
  for (const TSVGElementClass& row : StandardClasses) registry.emplace(row.ElementName, row);
  return registry;
}

TRegistry& ElementRegistry() {
  static TRegistry registry = RegisterStandardElements();
  return registry;
}

}  // namespace

bool TSVGElement::IsContainer() const { return IsContainerKind[FKind]; }

std::unique_ptr<TSVGElement> TSVGForeignElement::CreateBlank() const {
  // A foreign element needs its namespace as well as its tag to be recreated.
  return std::make_unique<TSVGForeignElement>(TagName(), NamespaceURI);
}

void RegisterSVGElement(const TSVGElementClass& elementClass) {
  const std::string_view tag = elementClass.ElementName;
  if (tag.empty()) throw ESVGDOM(kiv::Format(SErrElementClassHasNoTag, elementClass.ClassName));
  // emplace leaves an existing entry alone, so the class registered first stays in force when this
  // throws.
  if (!ElementRegistry().emplace(tag, elementClass).second)
    throw ESVGDOM(kiv::Format(SErrTagAlreadyRegistered, tag));
}

const TSVGElementClass& SVGElementClass(std::string_view tag) {
  const auto found = ElementRegistry().find(tag);
  return found != ElementRegistry().end() ? found->second : UnknownClass;
}

std::unique_ptr<TSVGElement> CreateSVGElement(std::string_view tag) {
  return SVGElementClass(tag).Create(tag);
}

int SVGElementTagCount() { return static_cast<int>(ElementRegistry().size()); }

std::string_view SVGElementTag(int index) {
  if (index < 0 || index >= SVGElementTagCount()) throw ESVGDOM(kiv::Format(SErrTagIndexOutOfRange, index));
  // The map is sorted by tag, so registering a class can shift the indexes of others. Each call
  // walks from the start.
  return std::next(ElementRegistry().begin(), index)->first;
}

}  // namespace kivsvg
