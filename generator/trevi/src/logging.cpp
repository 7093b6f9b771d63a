/*
 * Passes a message that clears the level check to a replaceable handler. The default handler
 * builds the text, with control characters written as escapes, and sends it to standard output or,
 * from llWarn up, to standard error. GetLogger gives either the one shared logger or a new one
 * that the caller owns.
 */
#include <trevi/logging.h>

#include <iostream>

#include <kiv/core/datetime.h>
#include <kiv/core/text.h>

namespace trevi {

// The handler holds this object's address, so the logger must stay in place while the handler can
// still be called.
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

namespace {

// The C0 controls and DEL, and the C1 controls U+0080 to U+009F, which take two bytes in UTF-8.
size_t ControlLength(std::string_view text, size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x20 || byte == 0x7F) return 1;
  // 0xC2 leads U+0080 to U+00BF, so the next byte decides; a lone 0xC2 at the end is kept.
  if (byte != 0xC2 || at + 1 == text.size()) return 0;
  const auto next = static_cast<unsigned char>(text[at + 1]);
  return next >= 0x80 && next < 0xA0 ? 2 : 0;
}

}  // namespace

// A line feed becomes \x0A and U+0085 becomes \xC2\x85, so a message stays on one line.
// Backslashes already in the text are not doubled.
std::string EscapeControls(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t length = ControlLength(text, at);
    if (length == 0) {
      result += text[at++];
      continue;
    }
    for (const size_t end = at + length; at < end; ++at)
      result += kiv::Format("\\x%02X", static_cast<unsigned char>(text[at]));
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
