/*
 * Builds the description of PHP, with letter case ignored as PHP does for its keywords.
 * Attributes, two kinds of line comment and three kinds of string that span lines are set apart by
 * their openers.
 */
#include <tinct/php.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "abstract and array as break callable case catch class clone const continue declare default die do "
    "echo else elseif empty enddeclare endfor endforeach endif endswitch endwhile enum eval exit extends "
    "final finally fn for foreach function global goto if implements include include_once instanceof "
    "insteadof interface isset list match namespace new or print private protected public readonly "
    "require require_once return static switch throw trait try unset use var while xor yield";

constexpr std::string_view Types = "bool float int iterable mixed never object string void false true null";

}  // namespace

TLanguageDescription TPhpSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("php", Keywords, Types);
  language.CaseSensitive = false;
  language.Flavor = lfPhp;
  // The attribute opener begins with a comment opener. The longer one has to be recognised first,
  // or #[Pure] would be a comment.
  language.AttributePrefix = "#[";
  // A variable keeps its dollar sign, so $class is a different word from the keyword class.
  language.IdentStart |= "$";
  language.IdentChars |= "$";
  // Octal numbers come in two forms, 0o17 and the older 017.
  language.Numbers = {.HexPrefix = true,
                      .BinaryPrefix = true,
                      .OctalPrefix = true,
                      .LeadingZeroOctal = true,
                      .DigitSeparator = true};
  language.Comments = {{.Open = "//"}, {.Open = "#"}, {.Open = "/*", .Close = "*/"}};
  language.Strings = {
      {.Open = "\"", .Close = "\"", .Escape = '\\', .Multiline = true},
      {.Open = "'", .Close = "'", .Escape = '\\', .Multiline = true},
      {.Open = "`", .Close = "`", .Escape = '\\', .Multiline = true},
  };
  return language;
}

}  // namespace tinct
