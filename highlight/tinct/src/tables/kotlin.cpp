/*
 * Builds the description of Kotlin, with annotations as attributes and the literals true, false
 * and null beside the types.
 */
#include <tinct/kotlin.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "as break class continue do else for fun if in interface is object package return super this throw "
    "try typealias typeof val var when while";

constexpr std::string_view Types =
    "Any Boolean Byte Char Double Float Int Long Nothing Short String Unit true false null";

}  // namespace

TLanguageDescription TKotlinSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("kotlin kt", Keywords, Types);
  language.AttributePrefix = "@";
  language.Numbers = {
      .HexPrefix = true, .BinaryPrefix = true, .DigitSeparator = true, .SuffixChars = "uUlLfF"};
  // Block comments nest in Kotlin, unlike those of Java.
  language.Comments = {{.Open = "//"}, {.Open = "/*", .Close = "*/", .Nested = true}};
  // A raw string takes backslashes as text, so it has no escape. Backquotes enclose names that
  // would otherwise be keywords, such as `when`.
  language.Strings = {
      {.Open = "\"\"\"", .Close = "\"\"\"", .Multiline = true},
      {.Open = "\"", .Close = "\"", .Escape = '\\'},
      {.Open = "'", .Close = "'", .Escape = '\\', .Kind = shkCharacter},
      {.Open = "`", .Close = "`"},
  };
  return language;
}

}  // namespace tinct
