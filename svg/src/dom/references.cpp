/*
 * Takes references apart and resolves them. SVGReferenceText first strips url(), blanks and
 * quotes, and the other reference functions cut the id, path or fragment out of its result. These
 * are views into the caller's text, whereas joined paths are new strings.
 */
#include <kivsvg/dom/references.h>

#include <kiv/core/text.h>
#include <kivsvg/dom/document.h>

namespace kivsvg {

std::string_view SVGReferenceText(std::string_view reference) {
  std::string_view text = kiv::Trim(reference);
  if (text.size() > 4 && kiv::StartsWithText(text, "url(")) {
    // A missing ")" is tolerated.
    if (text.ends_with(')')) text.remove_suffix(1);
    text = kiv::Trim(text.substr(4));
  }
  return kiv::Unquoted(text);
}

std::string_view SVGReferenceToID(std::string_view reference) {
  const std::string_view text = SVGReferenceText(reference);
  // Only a leading "#" is dropped: "#a" gives "a", but "b.svg#a" stays whole.
  return text.substr(text.starts_with('#') ? 1 : 0);
}

std::string_view SVGReferencePath(std::string_view reference) {
  const std::string_view text = SVGReferenceText(reference);
  // Without a "#", find gives npos and the whole text is the path.
  return text.substr(0, text.find('#'));
}

std::string_view SVGReferenceFragment(std::string_view reference) {
  const std::string_view text = SVGReferenceText(reference);
  const size_t hash = text.find('#');
  return hash == text.npos ? std::string_view() : text.substr(hash + 1);
}

// Without a slash, npos + 1 wraps to 0 and the directory is empty; "a/b.svg" gives "a/".
std::string_view SVGBaseDirectory(std::string_view path) { return path.substr(0, path.rfind('/') + 1); }

std::string SVGJoinHref(std::string_view directory, std::string_view href) {
  const bool relative = !href.empty() && !href.starts_with('/') && !kiv::Contains(href, "://");
  return relative ? kiv::Concat(directory, href) : std::string(href);
}

std::string SVGElementBase(const TSVGElement& element, std::string_view base) {
  // Collected from the innermost element outwards and applied from the back, outermost first. With
  // the base "a/doc.svg", an outer "b/" and an inner "c.svg", the result goes from "a/b/" to
  // "a/b/c.svg".
  std::vector<std::string_view> steps;
  for (const TSVGElement* current = &element; current; current = current->Parent()) {
    if (const auto step = kiv::Trim(current->GetAttribute("xml:base")); !step.empty()) steps.push_back(step);
  }
  std::string result(base);
  for (; !steps.empty(); steps.pop_back()) result = SVGJoinHref(SVGBaseDirectory(result), steps.back());
  return result;
}

TSVGElement* SVGHrefTarget(const TSVGElement& element) {
  return element.Document() ? element.Document()->ResolveReference(SVGHrefOf(element)) : nullptr;
}

}  // namespace kivsvg
