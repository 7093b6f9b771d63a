/*
 * Builds the description of PowerShell, with letter case ignored.
 */
#include <tinct/powershell.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "begin break catch class clean continue data define do dynamicparam else elseif end enum exit filter "
    "finally for foreach from function hidden if in inlinescript parallel param process return sequence "
    "static switch throw trap try until using var while workflow";

// These words hold their dollar sign, so they match only because the sign may start a word.
constexpr std::string_view Types = "$true $false $null";

}  // namespace

TLanguageDescription TPowerShellSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("powershell ps1", Keywords, Types);
  language.CaseSensitive = false;
  language.Flavor = lfPowerShell;
  language.IdentStart |= "$";
  // The hyphen and colon continue a word but do not start one: Get-Item and $env:PATH stay whole.
  language.IdentChars |= "$-:";
  // The letters cover size units, as in 10kb.
  language.Numbers = {.HexPrefix = true, .BinaryPrefix = true, .SuffixChars = "uUlLdDnNkbmgtpKBMGTP"};
  language.Comments = {{.Open = "<#", .Close = "#>"}, {.Open = "#"}};
  // The backquote escapes in double quotes; in single quotes it is text.
  language.Strings = {
      {.Open = "\"", .Close = "\"", .Escape = '`', .Multiline = true, .DoubledQuote = true},
      {.Open = "'", .Close = "'", .Multiline = true, .DoubledQuote = true},
  };
  return language;
}

}  // namespace tinct
