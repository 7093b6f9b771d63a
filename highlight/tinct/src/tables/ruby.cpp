/*
 * Builds the description of Ruby, whose names may carry sigils in front and a mark at the end.
 */
#include <tinct/ruby.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "BEGIN END alias and begin break case class def defined? do else elsif end ensure for if in module "
    "next not or redo rescue retry return self super then undef unless until when while yield __FILE__ "
    "__LINE__ __ENCODING__";

constexpr std::string_view Types = "true false nil";

}  // namespace

TLanguageDescription TRubySyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("ruby rb", Keywords, Types);
  language.Flavor = lfRuby;
  language.IdentStart |= "$@";
  // The keyword defined? can match as one word because the question mark is in this set. It also
  // keeps save! and empty? whole.
  language.IdentChars |= "$@!?";
  // The suffixes are those of rational and imaginary numbers, as in 3r and 2i.
  language.Numbers = {.HexPrefix = true,
                      .BinaryPrefix = true,
                      .OctalPrefix = true,
                      .DigitSeparator = true,
                      .SuffixChars = "ri"};
  language.Comments = {{.Open = "=begin", .Close = "=end"}, {.Open = "#"}};
  // Strings of all three quotes may run over lines.
  language.Strings = {
      {.Open = "\"", .Close = "\"", .Escape = '\\', .Multiline = true},
      {.Open = "'", .Close = "'", .Escape = '\\', .Multiline = true},
      {.Open = "`", .Close = "`", .Escape = '\\', .Multiline = true},
  };
  return language;
}

}  // namespace tinct
