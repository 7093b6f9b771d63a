/*
 * Reads the declarations of a font-face block into a rule with a family, a weight, a style and a
 * list of sources. TryParse splits the block and hands each descriptor to its reader; the sources
 * come from the url() tokens or, if there are none, from the items between commas.
 */
#include <kivsvg/style/sheets.h>

#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>

#include "css/parser.h"
#include "css/tokenizer.h"
#include "types/keywords.h"

namespace kivsvg {
namespace {

std::vector<std::string> SVGURLTokens(std::string_view text) {
  std::vector<std::string> urls;
  for (size_t at = 0; (at = kiv::FindText(text, "url(")) != text.npos;) {
    // The search restarts in the shortened text. From `url("a.ttf") format("x"), url(b.ttf)` come
    // a.ttf and b.ttf; without a closing mark the rest of the text is taken.
    text = kiv::TrimLeft(text.substr(at + 4));
    const bool quoted = text.starts_with('"') || text.starts_with('\'');
    const std::string_view ends = quoted ? text.substr(0, 1) : ") ";
    if (quoted) text.remove_prefix(1);
    const std::string_view url = text.substr(0, text.find_first_of(ends));
    urls.emplace_back(kiv::Trim(url));
    text.remove_prefix(url.size());
  }
  return urls;
}

}  // namespace

std::string_view SVGUnquoted(std::string_view text) { return kiv::Unquoted(kiv::Trim(text)); }

std::vector<std::string> SVGSourceURLs(std::string_view text) {
  std::vector<std::string> sources = SVGURLTokens(text);
  if (!sources.empty()) return sources;
  for (css::TTokenizer tokens(text); tokens.Peek().Kind != css::tkEnd; tokens.Take()) {
    const std::string_view item = tokens.TakeUntil(",");
    const std::string_view source = SVGUnquoted(item.substr(0, kiv::FindText(item, "format(")));
    if (!source.empty()) sources.emplace_back(source);
  }
  return sources;
}

int SVGDescriptorWeight(std::string_view text) {
  // "normal" is no number, so it gives 0 and ends as 400, like any value below 1.
  const int weight = IsKeyword(text, "bold") ? 700 : kiv::ParseIntOr(kiv::Trim(text), 0);
  return weight >= 1 ? weight : 400;
}

bool TSVGFontFaceRule::TryParse(std::string_view block) {
  TSVGFontFaceRule face;
  for (const auto& [name, value, important] : css::ParseDeclarations(block)) {
    if (name == "font-family") face.Family = SVGUnquoted(value);
    if (name == "font-weight") face.Weight = SVGDescriptorWeight(value);
    if (name == "font-style") face.Style = IsKeyword(value, "normal") ? fnNormal : fnItalic;
    if (name == "src") face.Sources = SVGSourceURLs(value);
  }
  // The rule is filled only on success; a failed parse leaves it as it was.
  if (face.Family.empty() || face.Sources.empty()) return false;
  *this = std::move(face);
  return true;
}

}  // namespace kivsvg
