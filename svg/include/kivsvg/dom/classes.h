// The element classes, and the registry that chooses one for a tag. To tell elements apart, compare Kind().

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <kivsvg/dom/element.h>

namespace kivsvg {

template <TSVGElementKind OwnKind>
class TSVGStandardElement : public TSVGElement {
 public:
  explicit TSVGStandardElement(std::string_view tag) : TSVGElement(tag, OwnKind) {}

 protected:
  std::unique_ptr<TSVGElement> CreateBlank() const override {
    return std::make_unique<TSVGStandardElement>(TagName());
  }
};

// TSVGRectElement, TSVGGroupElement and the others.
#define KIVSVG_CLASS(name, tag, isContainer) using TSVG##name##Element = TSVGStandardElement<ek##name>;
KIVSVG_STANDARD_ELEMENTS(KIVSVG_CLASS)
#undef KIVSVG_CLASS

// The class of every tag that is not registered, among them those of fonts and animations.
using TSVGUnknownElement = TSVGStandardElement<ekUnknown>;

// An element of a namespace other than SVG's.
class TSVGForeignElement : public TSVGElement {
 public:
  TSVGForeignElement(std::string_view tag, std::string_view namespaceURI)
      : TSVGElement(tag, ekForeign), NamespaceURI(namespaceURI) {}

  std::string NamespaceURI;

 protected:
  std::unique_ptr<TSVGElement> CreateBlank() const override;
};

// Describes an element class. The texts must last as long as the process.
struct TSVGElementClass {
  std::string_view ElementName;  // The tag.
  std::string_view ClassName;
  std::unique_ptr<TSVGElement> (*Create)(std::string_view tag) = nullptr;

  template <class TElement>
  static constexpr TSVGElementClass Of(std::string_view elementName, std::string_view className) {
    return {elementName, className, [](std::string_view tag) -> std::unique_ptr<TSVGElement> {
              return std::make_unique<TElement>(tag);
            }};
  }
};

// Adds a class to the 60 standard ones, for the whole process; do so before other threads read documents.
// Raises ESVGDOM if its tag is empty or taken.
void RegisterSVGElement(const TSVGElementClass& elementClass);

// The class registered for `tag`, or that of TSVGUnknownElement; and a new element of it.
const TSVGElementClass& SVGElementClass(std::string_view tag);
std::unique_ptr<TSVGElement> CreateSVGElement(std::string_view tag);

// The registered tags, in byte order.
int SVGElementTagCount();
std::string_view SVGElementTag(int index);

}  // namespace kivsvg
