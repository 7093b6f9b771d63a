// The texts of issues, by key. The registry is filled at start-up and is not locked.

#pragma once

#include <span>

#include <kivsonar/types.h>

namespace kivsonar {

// "rule.<id>.message".
std::string MessageKeyOf(std::string_view ruleId);

// Sets or replaces a text, in which each "%s" stands for the next argument.
void RegisterMessage(std::string_view key, std::string_view text);

// The text with the arguments filled in. A key that has no text gives the key and the arguments.
std::string FormatMessage(std::string_view key, std::span<const std::string> args);

}  // namespace kivsonar
