// How a renderer gets the code of a fenced block as tokens. <tinct/mdhighlighter.h> supplies the highlighter.

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quill {

enum TMarkdownCodeTokenKind : uint8_t {
  ctkDefault,
  ctkKeyword,
  ctkComment,
  ctkDirective,
  ctkNumber,
  ctkString,
  ctkEscape,
  ctkSymbol,
  ctkOperator,
  ctkAttribute,
  ctkKey,
  ctkSection,
  ctkError
};

inline constexpr std::array<std::string_view, ctkError + 1> CODETOKENKINDNAMES = {
    "default", "keyword",  "comment",   "directive", "number",  "string", "escape",
    "symbol",  "operator", "attribute", "key",       "section", "error"};

struct TMarkdownCodeToken {
  std::string Text;
  TMarkdownCodeTokenKind Kind = ctkDefault;

  bool operator==(const TMarkdownCodeToken&) const = default;
};

using TMarkdownCodeTokenArray = std::vector<TMarkdownCodeToken>;
using TMarkdownCodeTokenLines = std::vector<TMarkdownCodeTokenArray>;

class TQuillCodeHighlighter {
 public:
  virtual ~TQuillCodeHighlighter() = default;

  // False, with no tokens, if it does not know the language.
  virtual bool Highlight(std::string_view language, std::string_view code,
                         TMarkdownCodeTokenArray& tokens) = 0;

  // The one that renderers use, or null. Set it before threads render.
  static TQuillCodeHighlighter* DefaultHighlighter();
  static void SetDefaultHighlighter(std::unique_ptr<TQuillCodeHighlighter> highlighter);
};

// Cuts the tokens at each CR LF, CR or LF, which are dropped. A break at the very end starts no further line.
TMarkdownCodeTokenLines SplitCodeTokenLines(std::span<const TMarkdownCodeToken> tokens);

}  // namespace quill
