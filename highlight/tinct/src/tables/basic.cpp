/*
 * Joins the words of Visual Basic and FreeBASIC in one description, with letter case ignored.
 * Comments and strings follow both dialects, so forms known to one of them are accepted under all
 * three names.
 */
#include <tinct/basic.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "addhandler addressof alias and andalso as asm byref byval call case catch class common const "
    "constructor continue declare delegate delete dim do each else elseif end enum erase error event exit "
    "extern finally for friend function get global gosub goto handles if implements imports in inherits "
    "input interface is let lib loop me mod module namespace new next not on operator option or orelse "
    "overloads overrides preserve print private property protected public raiseevent read redim rem "
    "removehandler restore resume return select set shared static step stop sub synclock then throw to "
    "try type typeof union using virtual wend while with withevents write xor";

constexpr std::string_view Types =
    "boolean byte char currency date decimal double integer long longint longptr object sbyte short "
    "single string ubyte uinteger ulong ulongint ushort variant void true false nothing";

}  // namespace

TLanguageDescription TBasicSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("basic vb freebasic", Keywords, Types);
  language.CaseSensitive = false;
  language.Flavor = lfBasic;
  language.LineDirective = "#";
  // Besides letters, the suffixes include the type marks of BASIC, as in 10& or 1.5!.
  language.Numbers = {
      .HexPrefix = true, .BinaryPrefix = true, .OctalPrefix = true, .SuffixChars = "uUlLfFdD%!#&"};
  // The block form nests and starts with a slash, so it differs from the lone apostrophe at its
  // first character. Without WholeWord, a name such as remove would begin a comment with its first
  // three letters.
  language.Comments = {
      {.Open = "/'", .Close = "'/", .Nested = true}, {.Open = "'"}, {.Open = "rem", .WholeWord = true}};
  // FreeBASIC reads backslash escapes after an exclamation mark; a plain string keeps backslashes
  // as text and doubles its quotes.
  language.Strings = {
      {.Open = "!\"", .Close = "\"", .Escape = '\\'},
      {.Open = "\"", .Close = "\"", .DoubledQuote = true},
  };
  return language;
}

}  // namespace tinct
