/*
 * Builds the description of Perl, with the phase blocks such as BEGIN among the keywords.
 */
#include <tinct/perl.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "BEGIN CHECK END INIT UNITCHECK and bless break caller continue default die do dump else elsif eval "
    "exit for foreach format given goto if last local my next no not or our package print redo require "
    "return say state sub unless until use when while xor";

constexpr std::string_view Types = "undef __FILE__ __LINE__ __PACKAGE__";

}  // namespace

TLanguageDescription TPerlSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("perl pl", Keywords, Types);
  language.Flavor = lfPerl;
  // The sigil belongs to the word, so a variable $print or @given does not match the keyword of
  // that name.
  language.IdentStart |= "$%@";
  language.IdentChars |= "$%@";
  // The leading zero is for file modes and the like: 0755 is octal.
  language.Numbers = {.HexPrefix = true,
                      .BinaryPrefix = true,
                      .OctalPrefix = true,
                      .LeadingZeroOctal = true,
                      .DigitSeparator = true};
  language.Comments = {{.Open = "#"}};
  // Perl strings may run over line breaks, so an open quote is not ended by the line.
  language.Strings = {
      {.Open = "\"", .Close = "\"", .Escape = '\\', .Multiline = true},
      {.Open = "'", .Close = "'", .Escape = '\\', .Multiline = true},
      {.Open = "`", .Close = "`", .Escape = '\\', .Multiline = true},
  };
  return language;
}

}  // namespace tinct
