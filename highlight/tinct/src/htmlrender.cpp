/*
 * Turns tokens into HTML: the text of a token is escaped and, unless it goes bare, wrapped in a
 * span whose classes name its kind and categories. RenderTokens picks one of two forms, and both
 * first build the whole HTML through RenderTokensToString; one then splits it into lines, the
 * other keeps it in one piece. Results are appended to `lines`, whose earlier entries stay.
 */
#include <tinct/htmlrender.h>

#include <array>
#include <map>
#include <optional>

#include <kiv/core/text.h>

namespace tinct {

std::string THtmlSyntaxRenderer::EscapeHTML(std::string_view text) const {
  std::string html;
  size_t done = 0;
  // Copies the text in runs, with `done` marking where the part not yet copied begins. For "a<b",
  // the "<" at 1 appends "a" and the entity and sets `done` to 2; the append after the loop adds
  // "b".
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char* entity = c == '<'    ? "&lt;"
                         : c == '>'  ? "&gt;"
                         : c == '&'  ? "&amp;"
                         : c == '"'  ? "&quot;"
                         : c == '\'' ? "&#39;"
                                     : nullptr;
    if (entity == nullptr) continue;
    html.append(text, done, i - done).append(entity);
    done = i + 1;
  }
  html.append(text, done);
  return html;
}

std::string THtmlSyntaxRenderer::GetKindClassName(TSyntaxHighlightKind kind) const {
  return kiv::LowerCase(TSyntaxHighlightKindHelper::ToString(kind));
}

std::string THtmlSyntaxRenderer::GetCategoryName(int id) {
  return kiv::LowerCase(TSyntaxHighlighter::GetCategoryName(id));
}

std::string THtmlSyntaxRenderer::BuildClassNames(TSyntaxHighlightKind kind,
                                                 std::span<const int> categories) const {
  const std::string kindName = GetKindClassName(kind);
  std::string names = kindName;
  // The kind Keyword with a category "builtin" gives "keyword keyword-builtin"; an id without a
  // name adds nothing.
  for (const int id : categories) {
    if (const std::string name = GetCategoryName(id); !name.empty())
      names += kiv::Concat(" ", kindName, "-", name);
  }
  return ExtraClass.empty() ? names : kiv::Concat(names, " ", ExtraClass);
}

std::string THtmlSyntaxRenderer::RenderTokensToString(std::span<const TSyntaxToken> tokens) const {
  // The opening tag for each category and kind; empty where the text goes bare.
  std::map<int, std::array<std::optional<std::string>, shkKey + 1>> tags;
  const auto tagOf = [&](const TSyntaxToken& token) -> const std::string& {
    // Built on first use and then shared by tokens of the same category and kind. Adding to a map
    // leaves references to its other elements valid, so the result can be held.
    std::optional<std::string>& tag = tags[token.Category][token.Kind];
    if (!tag) {
      const bool bare = token.Kind == shkDefault && Options.Contains(hroNoDefaultSpan);
      const std::string names = bare ? "" : BuildClassNames(token.Kind, token.Categories());
      tag = names.empty() ? "" : kiv::Concat("<span class=\"", names, "\">");
    }
    return *tag;
  };

  constexpr std::string_view EndTag = "</span>";
  size_t size = 0;
  // Fills the tag cache and sums the sizes, counting an end tag even for bare text. Growth through
  // escaping is not counted; the extra eighth below leaves room for some of it.
  for (const TSyntaxToken& token : tokens) size += tagOf(token).size() + token.Text.size() + EndTag.size();

  std::string html;
  html.reserve(size + size / 8);
  for (const TSyntaxToken& token : tokens) {
    const std::string& tag = tagOf(token);
    html.append(tag).append(EscapeHTML(token.Text));
    if (!tag.empty()) html.append(EndTag);
  }
  return html;
}

void THtmlSyntaxRenderer::RenderTokens(std::span<const TSyntaxToken> tokens,
                                       std::vector<std::string>& lines) const {
  if (tokens.empty()) return;
  if (Options.Contains(hroPreserveLineStructure)) {
    RenderTokensWithLineBreaks(tokens, lines);
  } else {
    RenderTokensWithoutLineBreaks(tokens, lines);
  }
}

void THtmlSyntaxRenderer::RenderTokensWithLineBreaks(std::span<const TSyntaxToken> tokens,
                                                     std::vector<std::string>& lines) const {
  const std::string html = RenderTokensToString(tokens);
  // Split after rendering, so a token that holds a line break opens its span in one entry and
  // closes it in a later one. The entries belong together, in order. A "\r" before the break is
  // dropped.
  for (const std::string_view line : kiv::Split(html, '\n'))
    lines.emplace_back(line.substr(0, line.size() - line.ends_with('\r')));
}

void THtmlSyntaxRenderer::RenderTokensWithoutLineBreaks(std::span<const TSyntaxToken> tokens,
                                                        std::vector<std::string>& lines) const {
  // Line breaks in the tokens' text stay inside this single entry.
  if (std::string html = RenderTokensToString(tokens); !html.empty()) lines.push_back(std::move(html));
}

}  // namespace tinct
