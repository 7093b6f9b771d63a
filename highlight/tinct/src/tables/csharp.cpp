/*
 * Builds the description of C#, whose strings need the most care: six forms differ in their
 * prefix, their escapes and whether they may span lines. Letter case stays significant.
 */
#include <tinct/csharp.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "abstract as base break case catch checked class const continue default delegate do else enum event "
    "explicit extern finally fixed for foreach goto if implicit in interface internal is lock namespace "
    "new operator out override params private protected public readonly ref return sealed sizeof "
    "stackalloc static struct switch this throw try typeof unchecked unsafe using virtual volatile while";

constexpr std::string_view Types =
    "bool byte char decimal double float int long object sbyte short string uint ulong ushort void true "
    "false null";

}  // namespace

TLanguageDescription TCSharpSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("csharp cs c#", Keywords, Types);
  language.Flavor = lfCSharp;
  language.LineDirective = "#";
  // A leading @ turns a keyword into a name. With it in the word, @class does not match the entry
  // class.
  language.IdentStart |= "@";
  language.IdentChars |= "@";
  language.Numbers = {
      .HexPrefix = true, .BinaryPrefix = true, .DigitSeparator = true, .SuffixChars = "uUlLfFdDmM"};
  language.Comments = {{.Open = "//"}, {.Open = "/*", .Close = "*/"}};
  // The two prefix characters may come in either order, so both have an entry. Verbatim forms take
  // a backslash as text and double the quote: @"C:\" is complete, whereas in a plain string that
  // backslash would escape the quote.
  language.Strings = {
      {.Open = "$@\"", .Close = "\"", .Multiline = true, .DoubledQuote = true},
      {.Open = "@$\"", .Close = "\"", .Multiline = true, .DoubledQuote = true},
      {.Open = "@\"", .Close = "\"", .Multiline = true, .DoubledQuote = true},
      {.Open = "$\"", .Close = "\"", .Escape = '\\'},
      {.Open = "\"", .Close = "\"", .Escape = '\\'},
      {.Open = "'", .Close = "'", .Escape = '\\', .Kind = shkCharacter},
  };
  return language;
}

}  // namespace tinct
