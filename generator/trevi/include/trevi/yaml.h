// Writes JSON values as YAML in block style, with two blanks to a level and no line break at the end.
//
// A string of several lines becomes a "|" block, which reads back with LF for each break and exactly one at
// its end.

#pragma once

#include <string>
#include <string_view>

#include <trevi/json.h>

namespace trevi {

// No value gives "null".
std::string JsonToYAML(const TJsonValue* value, int level = 0);

std::string JsonValueToYAML(const TJsonValue& value, int level = 0);
std::string JsonObjectToYAML(const TJsonObject& object, int level = 0);
std::string JsonArrayToYAML(const TJsonArray& array, int level = 0);

// Creates the file's directory too.
void SaveAsYAML(const TJsonValue& value, std::string_view fileName);

std::string MakeIndent(int level);

// Whether the text, written plainly, might read back as something else.
bool NeedsQuoting(std::string_view text);

// The text as it stands between double quotes.
std::string EscapeYAMLString(std::string_view text);

// Plain where possible, else quoted. The second gives a block for several lines, if a block can hold them.
std::string FormatYAMLString(std::string_view text);
std::string FormatYAMLMultilineString(std::string_view text, int level);

// A key stays plain if it is a letter or "_" followed by letters, digits, "_" and "-".
bool IsValidYAMLKey(std::string_view key);
std::string FormatYAMLKey(std::string_view key);

}  // namespace trevi
