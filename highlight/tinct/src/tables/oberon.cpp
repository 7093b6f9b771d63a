/*
 * Builds the description of Oberon, whose keywords are words in capitals; letter case stays
 * significant.
 */
#include <tinct/oberon.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "ARRAY BEGIN BY CASE CONST DIV DO ELSE ELSIF END EXIT FOR IF IMPORT IN IS LOOP MOD MODULE OF OR "
    "POINTER PROCEDURE RECORD REPEAT RETURN THEN TO TYPE UNTIL VAR WHILE WITH";

constexpr std::string_view Types =
    "BOOLEAN BYTE CHAR INTEGER LONGINT LONGREAL REAL SET SHORTINT TRUE FALSE NIL";

}  // namespace

TLanguageDescription TOberonSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("oberon", Keywords, Types);
  // Hexadecimal numbers end in H, as in 0FFH, and D marks a LONGREAL exponent, as in 1.0D3.
  language.Numbers = {.RadixSuffix = true, .ExponentChars = "eED"};
  // Nesting lets a comment enclose code that has comments.
  language.Comments = {{.Open = "(*", .Close = "*)", .Nested = true}};
  language.Strings = {
      {.Open = "\"", .Close = "\""},
      {.Open = "'", .Close = "'"},
  };
  return language;
}

}  // namespace tinct
