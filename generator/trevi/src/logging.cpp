#include <trevi/logging.h>

#include <iostream>

#include <kiv/core/datetime.h>
#include <kiv/core/text.h>

namespace trevi {

TLogger::TLogger(std::string name)
    : Name(std::move(name)), Handler(std::bind_front(&TLogger::DefaultLogHandler, this)) {}

void TLogger::Write(TLogLevel level, std::string_view message) const {
  if (IsLevelEnabled(level) && Handler) Handler(level, message, Name);
}

void TLogger::DefaultLogHandler(TLogLevel level, std::string_view message, std::string_view context) const {
  std::ostream& output = level >= llWarn ? std::cerr : std::cout;
  output << FormatLogMessage(level, message, context, ShowTimestamp, ShowLevel) << std::endl;
}

TLogger& GetLogger() {
  static TLogger Logger;
  return Logger;
}

std::unique_ptr<TLogger> GetLogger(std::string name) { return std::make_unique<TLogger>(std::move(name)); }

std::string GetTimestamp() { return kiv::DateTimeToText(kiv::Now()); }

std::string EscapeControls(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      result += kiv::Format("\\x%02X", byte);
    } else {
      result += c;
    }
  }
  return result;
}

std::string FormatLogMessage(TLogLevel level, std::string_view message, std::string_view context,
                             bool showTimestamp, bool showLevel) {
  std::string line;
  if (showTimestamp) line += GetTimestamp() + " ";
  if (showLevel) line += kiv::Concat("[", TLogLevelHelper::ToString(level), "] ");
  if (!context.empty()) line += kiv::Concat("[", EscapeControls(context), "] ");
  return line.append(EscapeControls(message));
}

}  // namespace trevi
