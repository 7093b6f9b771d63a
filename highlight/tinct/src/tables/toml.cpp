/*
 * Builds the description of TOML, which has no keywords, just a few literal words.
 */
#include <tinct/toml.h>

namespace tinct {
namespace {

constexpr std::string_view Types = "true false inf nan";

}  // namespace

TLanguageDescription TTomlSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("toml", "", Types);
  language.Flavor = lfToml;
  // Bare keys may hold a hyphen, as in dev-dependencies.
  language.IdentChars |= "-";
  language.Numbers = {.HexPrefix = true, .BinaryPrefix = true, .OctalPrefix = true, .DigitSeparator = true};
  language.Comments = {{.Open = "#"}};
  // The triple quotes stand before the single ones they begin with. Strings in apostrophes take a
  // backslash literally.
  language.Strings = {
      {.Open = "\"\"\"", .Close = "\"\"\"", .Escape = '\\', .Multiline = true},
      {.Open = "'''", .Close = "'''", .Multiline = true, .Kind = shkRawString},
      {.Open = "\"", .Close = "\"", .Escape = '\\'},
      {.Open = "'", .Close = "'", .Kind = shkRawString},
  };
  return language;
}

}  // namespace tinct
