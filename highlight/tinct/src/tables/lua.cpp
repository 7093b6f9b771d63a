/*
 * Builds the description of Lua from a short word list, quoted strings with backslash escapes and
 * comments opened by two hyphens.
 */
#include <tinct/lua.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "and break do else elseif end for function goto if in local not or repeat return then until while";

constexpr std::string_view Types = "true false nil";

}  // namespace

TLanguageDescription TLuaSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("lua", Keywords, Types);
  language.Flavor = lfLua;
  // Lua also reads hexadecimal floats, such as 0x1p4.
  language.Numbers = {.HexPrefix = true, .HexFloat = true};
  language.Comments = {{.Open = "--"}};
  language.Strings = {
      {.Open = "\"", .Close = "\"", .Escape = '\\'},
      {.Open = "'", .Close = "'", .Escape = '\\'},
  };
  return language;
}

}  // namespace tinct
