/*
 * Gives the highlighter the commands and rules of Windows batch files, with letter case ignored.
 */
#include <tinct/batch.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "assoc break call cd chdir cls color copy date del dir do echo else endlocal erase exit for ftype "
    "goto if in md mkdir move path pause popd prompt pushd rd rem ren rename rmdir set setlocal shift "
    "start time title type ver verify vol";

constexpr std::string_view Types = "errorlevel exist defined";

}  // namespace

TLanguageDescription TBatchSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("batch bat cmd", Keywords, Types);
  language.CaseSensitive = false;
  language.Flavor = lfBatch;
  language.Numbers = {.HexPrefix = true};
  // The start of a command counts as well: in echo a & rem b the tail is a comment, while in echo
  // rem the word is a keyword.
  language.Comments = {{.Open = "rem", .AtLineStart = true, .WholeWord = true},
                       {.Open = "::", .AtLineStart = true}};
  // The caret is the escape character of cmd.
  language.Strings = {
      {.Open = "\"", .Close = "\"", .Escape = '^'},
  };
  return language;
}

}  // namespace tinct
