/*
 * Builds the description of Ada from two word lists and the rules for numbers, comments and
 * strings. Language sets the name and the words, and the later assignments adjust that value
 * before it is returned.
 */
#include <tinct/ada.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "abort abs abstract accept access aliased all and array at begin body case constant declare delay "
    "delta digits do else elsif end entry exception exit for function generic goto if in interface is "
    "limited loop mod new not null of or others out overriding package parallel pragma private procedure "
    "protected raise range record rem renames requeue return reverse select separate some subtype "
    "synchronized tagged task terminate then type until use when while with xor";

constexpr std::string_view Types =
    "boolean character duration float integer natural positive string wide_character wide_string true "
    "false";

}  // namespace

TLanguageDescription TAdaSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("ada", Keywords, Types);
  language.CaseSensitive = false;
  language.Flavor = lfAda;
  // These admit 1_000 and based literals such as 16#FF#, where the base stands before the number
  // sign.
  language.Numbers = {.DigitSeparator = true, .BasedLiteral = true};
  language.Comments = {{.Open = "--"}};
  // Ada has no backslash escape; a quote in a string is written twice, as in "a""b".
  language.Strings = {
      {.Open = "\"", .Close = "\"", .DoubledQuote = true},
      {.Open = "'", .Close = "'", .Kind = shkCharacter},
  };
  return language;
}

}  // namespace tinct
