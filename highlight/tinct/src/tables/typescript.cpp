/*
 * Builds the description of TypeScript, with decorators as attributes and the literals, undefined
 * among them, beside the built-in types. It also answers to tsx.
 */
#include <tinct/typescript.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "abstract as async await break case catch class const constructor continue debugger declare default "
    "delete do else enum export extends finally for from function get if implements import in infer "
    "instanceof interface is keyof let module namespace new of override package private protected public "
    "readonly require return satisfies set static super switch this throw try type typeof using var void "
    "while with yield";

constexpr std::string_view Types =
    "any bigint boolean never number object string symbol unknown true false null undefined";

}  // namespace

TLanguageDescription TTypeScriptSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("typescript ts tsx", Keywords, Types);
  language.AttributePrefix = "@";
  // A dollar sign is an ordinary letter of names here, so $ alone is a name too.
  language.IdentStart |= "$";
  language.IdentChars |= "$";
  // The suffix n makes a bigint, as in 10n.
  language.Numbers = {.HexPrefix = true,
                      .BinaryPrefix = true,
                      .OctalPrefix = true,
                      .DigitSeparator = true,
                      .SuffixChars = "n"};
  language.Comments = {{.Open = "//"}, {.Open = "/*", .Close = "*/"}};
  // A template may run over lines and has a kind of its own, so that a theme can set it apart from
  // the two plain forms, which end with their line.
  language.Strings = {
      {.Open = "\"", .Close = "\"", .Escape = '\\'},
      {.Open = "'", .Close = "'", .Escape = '\\'},
      {.Open = "`", .Close = "`", .Escape = '\\', .Multiline = true, .Kind = shkTemplate},
  };
  return language;
}

}  // namespace tinct
