// Renders a line of Markdown.

#include <iostream>

#include <quill/htmlrender.h>
#include <quill/parser.h>

int main() {
  quill::TQuillParser parser;
  const auto document = parser.Parse("Some *Markdown*.");
  const std::string html = quill::RenderHtml(*document);
  std::cout << html;
  // The exit code is 0 only if the HTML matches exactly, down to the final newline.
  return html == "<p>Some <em>Markdown</em>.</p>\n" ? 0 : 1;
}
