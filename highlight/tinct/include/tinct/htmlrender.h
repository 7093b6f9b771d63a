#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/set.h>
#include <tinct/highlighter.h>

namespace tinct {

enum THTMLRenderOption : uint8_t {
  hroNoDefaultSpan,          // Tokens of the kind shkDefault get no span.
  hroPreserveLineStructure,  // RenderTokens gives an item for each line.
};
using THTMLRenderOptions = kiv::TSet<THTMLRenderOption>;

// Turns tokens into HTML: <span class="comment comment-pascal">{ text }</span>. Put the result inside <pre>.
class THtmlSyntaxRenderer {
 public:
  virtual ~THtmlSyntaxRenderer() = default;

  THTMLRenderOptions Options;
  std::string ExtraClass;  // Added to every span, as it is.

  std::string RenderTokensToString(std::span<const TSyntaxToken> tokens) const;

  // Appends the same as one item or, with hroPreserveLineStructure, cut at each LF. A span that covers
  // several lines then opens on its first and closes on its last.
  void RenderTokens(std::span<const TSyntaxToken> tokens, std::vector<std::string>& lines) const;

  virtual std::string EscapeHTML(std::string_view text) const;

  // The names of kinds and categories, in lower case.
  virtual std::string GetKindClassName(TSyntaxHighlightKind kind) const;
  static std::string GetCategoryName(int id);

  // The kind, then "kind-category" for each category, then ExtraClass.
  virtual std::string BuildClassNames(TSyntaxHighlightKind kind, std::span<const int> categories) const;

 protected:
  virtual void RenderTokensWithLineBreaks(std::span<const TSyntaxToken> tokens,
                                          std::vector<std::string>& lines) const;
  virtual void RenderTokensWithoutLineBreaks(std::span<const TSyntaxToken> tokens,
                                             std::vector<std::string>& lines) const;
};

}  // namespace tinct
