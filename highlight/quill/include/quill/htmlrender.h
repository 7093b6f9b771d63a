#pragma once

#include <string>

#include <quill/elements.h>

namespace quill {

// The document as a fragment of HTML, with its footnotes at the end. Code is highlighted by the default
// highlighter, if there is one, in spans with the classes "tok-keyword" and so on.
//
// Raw HTML, attributes and the destinations of links pass through unchecked: sanitise the result of a text
// that you do not trust.
std::string RenderHtml(const TMarkdownDocument& document);

}  // namespace quill
