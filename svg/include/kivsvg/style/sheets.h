// The @import and @font-face rules of style sheets.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <kivsvg/types/font.h>

namespace kivsvg {

struct TSVGFontFaceRule {
  std::string Family;
  int Weight = 400;
  TSVGFontStyle Style = fnNormal;  // fnItalic for any other style.
  std::vector<std::string> Sources;

  // Reads the declarations of a rule. False unless they give a family and a source.
  bool TryParse(std::string_view block);
};

using TSVGFontFaceRuleArray = std::vector<TSVGFontFaceRule>;

// The trimmed text without one pair of quotes.
std::string_view SVGUnquoted(std::string_view text);

// The url() arguments of a src descriptor; without any, its items up to their format().
std::vector<std::string> SVGSourceURLs(std::string_view text);

// A font-weight descriptor; 400 for one that is neither "bold" nor a positive number.
int SVGDescriptorWeight(std::string_view text);

// The position of the next "@import" outside comments, or 0. Positions count from 1.
size_t SVGFindImport(std::string_view text, size_t start);

// The sheet that an @import rule names, or empty text.
std::string_view SVGImportHref(std::string_view rule);

}  // namespace kivsvg
