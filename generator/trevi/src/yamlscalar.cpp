// How a string is written in YAML: plain, in double quotes, or as a literal block.

#include <algorithm>

#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kiv/core/unicode.h>
#include <trevi/yaml.h>

namespace trevi {
namespace {

// What a YAML 1.1 reader takes for something other than a string.
constexpr std::string_view SpecialWords[] = {"true", "True", "TRUE", "false", "False", "FALSE", "yes", "Yes",
                                             "YES",  "no",   "No",   "NO",    "on",    "On",    "ON",  "off",
                                             "Off",  "OFF",  "null", "Null",  "NULL",  "~",     "=",   "<<"};

constexpr std::string_view SpecialFirstBytes = "\t !\"#%&'*,-:>?@[]`{|}+.0123456789";

// What a file may not hold as it is, or what a reader takes for a line break. Tab, LF and CR are not meant.
bool IsUnprintable(char32_t c) {
  if (c < ' ') return c != '\t' && c != '\n' && c != '\r';
  return (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFFFE || c == 0xFFFF;
}

bool HasUnprintable(std::string_view text) {
  for (size_t position = 0; position < text.size();) {
    if (IsUnprintable(kiv::NextCodePoint(text, position))) return true;
  }
  return false;
}

// A reader takes the blanks that open a block for its indentation.
bool FitsBlock(std::string_view text) {
  const size_t first = text.find_first_not_of("\r\n");
  return (first == text.npos || !kiv::Contains(" \t", text[first])) && !HasUnprintable(text);
}

std::string Quoted(std::string_view text) { return kiv::Concat("\"", EscapeYAMLString(text), "\""); }

}  // namespace

std::string MakeIndent(int level) { return std::string(2 * std::max(level, 0), ' '); }

bool NeedsQuoting(std::string_view text) {
  return text.empty() || std::ranges::count(SpecialWords, text) != 0 ||
         kiv::Contains(SpecialFirstBytes, text.front()) || text.back() == ' ' ||
         text.find_first_of(":#\"'\t\n\r") != text.npos || HasUnprintable(text);
}

std::string EscapeYAMLString(std::string_view text) {
  constexpr std::u32string_view Escaped = U"\t\n\r\"\\";
  constexpr std::string_view Letters = "tnr\"\\";
  std::string result;
  result.reserve(text.size());
  for (size_t position = 0; position < text.size();) {
    const size_t start = position;
    const char32_t c = kiv::NextCodePoint(text, position);
    if (const size_t at = Escaped.find(c); at != Escaped.npos) {
      result += {'\\', Letters[at]};
    } else if (IsUnprintable(c)) {
      result += kiv::Format(c <= 0xFF ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
    } else {
      result.append(text, start, position - start);
    }
  }
  return result;
}

std::string FormatYAMLString(std::string_view text) {
  return NeedsQuoting(text) ? Quoted(text) : std::string(text);
}

std::string FormatYAMLMultilineString(std::string_view text, int level) {
  if (text.find_first_of("\r\n") == text.npos || !FitsBlock(text)) return FormatYAMLString(text);
  const std::string lineStart = "\n" + MakeIndent(level);
  return kiv::Concat("|", lineStart, kiv::Join(kiv::SplitLines(text), lineStart));
}

bool IsValidYAMLKey(std::string_view key) {
  return !key.empty() && (kiv::IsAsciiAlpha(key[0]) || key[0] == '_') &&
         std::ranges::all_of(key, [](char c) { return kiv::IsAsciiAlnum(c) || c == '_' || c == '-'; });
}

std::string FormatYAMLKey(std::string_view key) {
  return IsValidYAMLKey(key) ? std::string(key) : Quoted(key);
}

}  // namespace trevi
