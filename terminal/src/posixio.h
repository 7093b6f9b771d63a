#pragma once

#include <fmt/core.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <kiv/terminal/errors.h>

namespace kiv {

// The value of an environment variable; empty if it is unset.
inline std::string EnvVar(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Raises ETerminal, reading like: Cannot run "vi": No such file or directory
[[noreturn]] inline void RaiseSystemError(std::string_view action, int code = errno) {
  throw ETerminal(fmt::format("Cannot {}: {}", action, std::strerror(code)));
}

inline bool TryWriteStandardOutput(std::string_view text) {
  const bool written = text.empty() || std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return std::fflush(stdout) == 0 && written;
}

inline void WriteStandardOutput(std::string_view text) {
  if (!TryWriteStandardOutput(text)) RaiseSystemError("write to standard output");
}

}  // namespace kiv
