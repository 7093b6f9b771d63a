// The structure of a style sheet. What is malformed is skipped, by the rules of CSS 2.1 section 4.2.

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kivsvg::css {

// Both texts are parts of the sheet.
struct TRule {
  std::string AtKeyword;  // In lower case and without the "@"; empty for a style rule.
  std::string_view Prelude;
  std::string_view Block;  // Without its braces.
};

struct TDeclaration {
  std::string Name;   // In lower case.
  std::string Value;  // Trimmed, and without comments and "!important". Never empty.
  bool Important = false;
};

// The top-level rules that have a block.
std::vector<TRule> ParseRules(std::string_view sheet);

// The declarations of a block or of a style attribute.
std::vector<TDeclaration> ParseDeclarations(std::string_view block);

}  // namespace kivsvg::css
