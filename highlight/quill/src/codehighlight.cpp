#include <quill/codehighlight.h>

#include <utility>

namespace quill {
namespace {

constinit std::unique_ptr<TQuillCodeHighlighter> Default;

}  // namespace

TQuillCodeHighlighter* TQuillCodeHighlighter::DefaultHighlighter() { return Default.get(); }

void TQuillCodeHighlighter::SetDefaultHighlighter(std::unique_ptr<TQuillCodeHighlighter> highlighter) {
  Default = std::move(highlighter);
}

TMarkdownCodeTokenLines SplitCodeTokenLines(std::span<const TMarkdownCodeToken> tokens) {
  TMarkdownCodeTokenLines lines(1);
  char previous = '\0';
  for (const TMarkdownCodeToken& token : tokens) {
    bool continues = false;  // The line's last token is a part of this one.
    for (const char c : token.Text) {
      const bool isBreak = c == '\r' || c == '\n';
      if (isBreak && !(c == '\n' && previous == '\r')) lines.emplace_back();
      if (!isBreak && !continues) lines.back().push_back({.Kind = token.Kind});
      if (!isBreak) lines.back().back().Text += c;
      continues = !isBreak;
      previous = c;
    }
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace quill
