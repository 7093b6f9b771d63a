#include <kiv/terminal/kivansi.h>

#include <fmt/core.h>

#include <kiv/core/encoding.h>
#include <kiv/core/unicode.h>

#include "posixio.h"

namespace kiv {
namespace {

// Bytes outside UTF-8 are escaped too, because a terminal may take them for 8-bit controls.
std::string EscapeControls(std::string_view text) {
  std::string result;
  for (size_t position = 0; position < text.size();) {
    const size_t start = position;
    const char32_t c = NextCodePoint(text, position);
    const std::string_view bytes = text.substr(start, position - start);
    const bool unsafe = c < ' ' || (c >= 0x7F && c < 0xA0) || c == ReplacementCharacter;
    result += unsafe ? EncodePercent(bytes) : std::string(bytes);
  }
  return result;
}

}  // namespace

std::string TAnsi::ToString() const { return fmt::format("{}\033[{}m{}\033[0m", Commands, SGRParams, Text); }

TAnsi TAnsi::SGR(std::string_view parameter) {
  if (!SGRParams.empty()) SGRParams += ';';
  SGRParams += parameter;
  return *this;
}

TAnsi TAnsi::Fg(uint8_t index) { return SGR(fmt::format("38;5;{}", index)); }
TAnsi TAnsi::Bg(uint8_t index) { return SGR(fmt::format("48;5;{}", index)); }

TAnsi TAnsi::FgRGB(uint8_t red, uint8_t green, uint8_t blue) {
  return SGR(fmt::format("38;2;{};{};{}", red, green, blue));
}

TAnsi TAnsi::BgRGB(uint8_t red, uint8_t green, uint8_t blue) {
  return SGR(fmt::format("48;2;{};{};{}", red, green, blue));
}

TAnsi TAnsi::AddCommand(std::string_view command) {
  Commands += command;
  return *this;
}

TAnsi TAnsi::Clear(bool clearText) {
  Commands.clear();
  SGRParams.clear();
  if (clearText) Text.clear();
  return *this;
}

TAnsi TAnsi::EmitWith(std::string_view ending, bool reset) {
  WriteStandardOutput(ToString().append(ending));
  return reset ? Clear() : *this;
}

std::string TAnsi::Sequence(int parameter, char final) { return fmt::format("\033[{}{}", parameter, final); }

std::string TAnsi::CursorAt(uint16_t row, uint16_t column, bool useF) {
  return fmt::format("\033[{};{}{}", row, column, useF ? 'f' : 'H');
}

std::string TAnsi::Hyperlink(std::string_view target, std::string_view text) {
  return fmt::format("\033]8;;{}\033\\{}\033]8;;\033\\", EscapeControls(target), EscapeControls(text));
}

}  // namespace kiv
