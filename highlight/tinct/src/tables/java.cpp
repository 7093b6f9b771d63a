/*
 * Builds the description of Java, with annotations as attributes and text blocks beside ordinary
 * strings.
 */
#include <tinct/java.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "abstract assert break case catch class const continue default do else enum extends final finally for "
    "goto if implements import instanceof interface native new package private protected public return "
    "static strictfp super switch synchronized this throw throws transient try volatile while";

constexpr std::string_view Types = "boolean byte char double float int long short void true false null";

}  // namespace

TLanguageDescription TJavaSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("java", Keywords, Types);
  language.AttributePrefix = "@";
  // Java allows a dollar sign anywhere in a name, even at its start.
  language.IdentStart |= "$";
  language.IdentChars |= "$";
  // A leading zero makes 017 octal, while 0x1.8p1 is a hexadecimal float.
  language.Numbers = {.HexPrefix = true,
                      .BinaryPrefix = true,
                      .LeadingZeroOctal = true,
                      .DigitSeparator = true,
                      .HexFloat = true,
                      .SuffixChars = "lLfFdD"};
  language.Comments = {{.Open = "//"}, {.Open = "/*", .Close = "*/"}};
  // The text block comes first because its opener begins with the plain one; taken as a plain
  // string, three quotes would be an empty string and an open one.
  language.Strings = {
      {.Open = "\"\"\"", .Close = "\"\"\"", .Escape = '\\', .Multiline = true},
      {.Open = "\"", .Close = "\"", .Escape = '\\'},
      {.Open = "'", .Close = "'", .Escape = '\\', .Kind = shkCharacter},
  };
  return language;
}

}  // namespace tinct
