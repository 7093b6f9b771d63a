// Taking references such as url(#a) or other.svg#a apart. A view that is returned is a part of the argument.

#pragma once

#include <string>
#include <string_view>

#include <kivsvg/dom/element.h>

namespace kivsvg {

// The reference, trimmed, without url() and without one pair of quotes.
std::string_view SVGReferenceText(std::string_view reference);

// That text without a leading "#"; before its first "#"; and after it.
std::string_view SVGReferenceToID(std::string_view reference);
std::string_view SVGReferencePath(std::string_view reference);
std::string_view SVGReferenceFragment(std::string_view reference);

// The path up to and including its last "/".
std::string_view SVGBaseDirectory(std::string_view path);

// `href` after `directory`, unless it is empty, starts with "/" or contains "://".
std::string SVGJoinHref(std::string_view directory, std::string_view href);

// The base URI in force at an element: `base`, changed by each xml:base from the root down.
std::string SVGElementBase(const TSVGElement& element, std::string_view base);

// The href attribute, under which the reader also stores xlink:href.
inline std::string_view SVGHrefOf(const TSVGElement& element) { return element.GetAttribute("href"); }

// The element of its own document that an element's href names, or null.
TSVGElement* SVGHrefTarget(const TSVGElement& element);

}  // namespace kivsvg
