// The conversion library's logger. Nothing here is locked: use it from one thread.

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <kiv/core/format.h>
#include <trevi/types.h>

namespace trevi {

using TLogHandler = std::function<void(TLogLevel level, std::string_view message, std::string_view context)>;

// A message, written in place as a text or as a pattern and its arguments. A text alone is never taken for a
// pattern.
inline std::string_view LogMessage(std::string_view text) { return text; }

template <class TFirst, class... TRest>
std::string LogMessage(std::string_view pattern, const TFirst& first, const TRest&... rest) {
  return kiv::Format(pattern, first, rest...);
}

class TLogger {
 public:
  explicit TLogger(std::string name = {});
  TLogger(const TLogger&) = delete;
  TLogger& operator=(const TLogger&) = delete;

  TLogLevel Level = llInfo;  // Messages below it are dropped.
  bool Enabled = true;
  bool ShowTimestamp = true;
  bool ShowLevel = true;
  std::string Name;     // The context of every message.
  TLogHandler Handler;  // At first DefaultLogHandler; without one the logger is silent.

  bool IsLevelEnabled(TLogLevel level) const { return Enabled && level >= Level; }

  void Log(TLogLevel level, const auto&... message) const { Write(level, LogMessage(message...)); }
  void Debug(const auto&... message) const { Log(llDebug, message...); }
  void Info(const auto&... message) const { Log(llInfo, message...); }
  void Warn(const auto&... message) const { Log(llWarn, message...); }
  void Error(const auto&... message) const { Log(llError, message...); }

  // Writes one line: warnings and errors to standard error, the rest to standard output.
  void DefaultLogHandler(TLogLevel level, std::string_view message, std::string_view context) const;

 private:
  void Write(TLogLevel level, std::string_view message) const;
};

// The logger that the library itself writes to, and a new one with a name.
TLogger& GetLogger();
std::unique_ptr<TLogger> GetLogger(std::string name);

void LogDebug(const auto&... message) { GetLogger().Debug(message...); }
void LogInfo(const auto&... message) { GetLogger().Info(message...); }
void LogWarn(const auto&... message) { GetLogger().Warn(message...); }
void LogError(const auto&... message) { GetLogger().Error(message...); }

inline void SetLogLevel(TLogLevel level) { GetLogger().Level = level; }
inline void SetLogEnabled(bool enabled) { GetLogger().Enabled = enabled; }
inline void SetLogTimestamp(bool show) { GetLogger().ShowTimestamp = show; }

// The local time: "2024-05-01T14:03:59.250".
std::string GetTimestamp();

// Text from outside, fit for one line of a log: each control character becomes \xNN, so that none can end
// the line, cut it short or command a terminal.
std::string EscapeControls(std::string_view text);

// "2024-05-01T14:03:59.250 [WARN] [context] message", without the parts that are switched off or empty. The
// context and message are escaped.
std::string FormatLogMessage(TLogLevel level, std::string_view message, std::string_view context,
                             bool showTimestamp, bool showLevel);

}  // namespace trevi
