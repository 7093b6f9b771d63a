/*
 * Builds the description of D, including its nesting comments, its literal strings and its rich
 * number forms. Words after an @ are attributes, and letter case is significant.
 */
#include <tinct/d.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "abstract alias align asm assert auto body break case cast catch class const continue debug default "
    "delegate delete deprecated do else enum export extern final finally for foreach foreach_reverse "
    "function goto if immutable import in inout interface invariant is lazy mixin module new nothrow out "
    "override package pragma private protected public pure ref return scope shared static struct super "
    "switch synchronized template this throw try typeid typeof union unittest version while with "
    "__gshared __traits __vector __parameters";

constexpr std::string_view Types =
    "bool byte cdouble cent cfloat char creal dchar double float idouble ifloat int ireal long real short "
    "ubyte ucent uint ulong ushort void wchar true false null";

}  // namespace

TLanguageDescription TDSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("d", Keywords, Types);
  language.Flavor = lfD;
  language.AttributePrefix = "@";
  // SuffixChars is a set of characters, not a list of suffixes: 1uL draws on two of them and 2.5fi
  // on two others. HexFloat is for forms such as 0x1p3.
  language.Numbers = {.HexPrefix = true,
                      .BinaryPrefix = true,
                      .DigitSeparator = true,
                      .HexFloat = true,
                      .SuffixChars = "uULfi"};
  // The plus form nests, so an inner comment that closes leaves the outer one open. The star form
  // ends at its first close, however many openers it holds.
  language.Comments = {
      {.Open = "//"}, {.Open = "/+", .Close = "+/", .Nested = true}, {.Open = "/*", .Close = "*/"}};
  // In the r and backquote forms a backslash is text: r"a\" is a complete string, though the same
  // characters without the r would leave it open.
  language.Strings = {
      {.Open = "r\"", .Close = "\"", .Multiline = true, .Kind = shkRawString},
      {.Open = "`", .Close = "`", .Multiline = true, .Kind = shkRawString},
      {.Open = "x\"", .Close = "\"", .Multiline = true},
      {.Open = "\"", .Close = "\"", .Escape = '\\'},
      {.Open = "'", .Close = "'", .Escape = '\\', .Kind = shkCharacter},
  };
  return language;
}

}  // namespace tinct
