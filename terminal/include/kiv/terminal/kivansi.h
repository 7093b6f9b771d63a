// Styled text and cursor commands as ANSI escape sequences (ECMA-48).

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace kiv {

enum TEraseDisplay : uint8_t { edEndOfScreen, edBeginOfScreen, edScreen, edScreenAndBuffer };
enum TEraseLine : uint8_t { elEndOfLine, edBeginOfLine, edLine };

using TRGBComponent = uint8_t;  // 0 to 5
using TGrayScale = uint8_t;     // 0 to 23

// A text, its attributes and the commands that go before it.
//
//   TAnsi("hello").Bold().Fg(196).EmitLn();
//
// Each fluent call changes the value and returns a copy: after a.Bold().Fg(1), `a` is only bold.
struct TAnsi {
  std::string Commands;
  std::string SGRParams;
  std::string Text;

  TAnsi() = default;
  TAnsi(std::string text) : Text(std::move(text)) {}
  TAnsi(const char* text) : Text(text) {}

  // The commands, the attributes, the text and a reset. The short form is cut to 255 bytes.
  std::string ToString() const;
  std::string ToShortString() const { return ToString().substr(0, 255); }
  operator std::string() const { return ToString(); }

  TAnsi SGR(std::string_view parameter);
  TAnsi Fg(uint8_t index);
  TAnsi Bg(uint8_t index);
  TAnsi FgRGB(uint8_t red, uint8_t green, uint8_t blue);
  TAnsi BgRGB(uint8_t red, uint8_t green, uint8_t blue);
  TAnsi Bold() { return SGR("1"); }
  TAnsi Faint() { return SGR("2"); }
  TAnsi Italic() { return SGR("3"); }
  TAnsi Underline() { return SGR("4"); }
  TAnsi Blinking() { return SGR("5"); }
  TAnsi Inverse() { return SGR("7"); }
  TAnsi Strikethrough() { return SGR("9"); }

  TAnsi AddCommand(std::string_view command);
  TAnsi At(uint16_t row, uint16_t column, bool useF = false) {
    return AddCommand(CursorAt(row, column, useF));
  }
  TAnsi AtCol(uint16_t column) { return AddCommand(CursorAtCol(column)); }
  TAnsi Up(uint16_t count) { return AddCommand(CursorUp(count)); }
  TAnsi Down(uint16_t count) { return AddCommand(CursorDown(count)); }
  TAnsi Forward(uint16_t count) { return AddCommand(CursorForward(count)); }
  TAnsi Backward(uint16_t count) { return AddCommand(CursorBackward(count)); }
  TAnsi NextLine(uint16_t count) { return AddCommand(CursorNextLine(count)); }
  TAnsi PreviousLine(uint16_t count) { return AddCommand(CursorPreviousLine(count)); }

  // Forgets the commands and attributes.
  TAnsi Clear(bool clearText = false);

  // Writes to standard output and flushes, or raises ETerminal. With `reset`, Clear() follows.
  TAnsi Emit(bool reset = false) { return EmitWith("", reset); }
  TAnsi EmitLn(bool reset = false) { return EmitWith("\n", reset); }

  // Single sequences. Rows and columns count from 1.
  static std::string CursorUp(uint16_t count) { return Sequence(count, 'A'); }
  static std::string CursorDown(uint16_t count) { return Sequence(count, 'B'); }
  static std::string CursorForward(uint16_t count) { return Sequence(count, 'C'); }
  static std::string CursorBackward(uint16_t count) { return Sequence(count, 'D'); }
  static std::string CursorNextLine(uint16_t count) { return Sequence(count, 'E'); }
  static std::string CursorPreviousLine(uint16_t count) { return Sequence(count, 'F'); }
  static std::string CursorAtCol(uint16_t column) { return Sequence(column, 'G'); }
  static std::string CursorAt(uint16_t row, uint16_t column, bool useF = false);
  static std::string EraseDisplay(TEraseDisplay part) { return Sequence(part, 'J'); }
  static std::string EraseLine(TEraseLine part) { return Sequence(part, 'K'); }

  // An OSC 8 link. Control characters and bytes outside UTF-8 are percent-encoded, in the target and in the
  // text alike, so that neither can end the link or send a sequence of its own.
  static std::string Hyperlink(std::string_view target, std::string_view text);

  // Indices into the 256-colour palette.
  static constexpr uint8_t RGB(TRGBComponent red, TRGBComponent green, TRGBComponent blue) {
    return 16 + 36 * red + 6 * green + blue;
  }
  static constexpr uint8_t Grayscale(TGrayScale level) { return 232 + level; }

 private:
  static std::string Sequence(int parameter, char final);
  TAnsi EmitWith(std::string_view ending, bool reset);
};

}  // namespace kiv
