// Talking to the terminal that the process runs on. The state is process-wide: keep it to one thread.
// Time-outs are in milliseconds; a negative one counts as 0.

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/terminal/errors.h>

namespace kiv {

enum TSixelDetectMethod : uint8_t { sdmNone, sdmDeviceAttributes, sdmEnvironment };

// A number that the terminal did not report is 0.
struct TSixelTerminalInfo {
  bool IsTerminal = false;
  bool HasSixel = false;
  TSixelDetectMethod DetectMethod = sdmNone;
  std::string Attributes;  // The primary device attributes, joined by ";".
  int ColorRegisters = 0;
  int MaxColorRegisters = 0;
  int MaxGraphicsWidth = 0;
  int MaxGraphicsHeight = 0;
  int Columns = 0;
  int Rows = 0;
  int PixelWidth = 0;
  int PixelHeight = 0;
  int CellPixelWidth = 0;  // DetectSixel assumes 10 by 20 unless CellSizeKnown.
  int CellPixelHeight = 0;
  bool CellSizeKnown = false;

  bool operator==(const TSixelTerminalInfo&) const = default;
};

// Input comes from standard input if that is a terminal, else from /dev/tty; output goes to standard output.
class TSixelTerminal {
 public:
  TSixelTerminal() = delete;

  // Whether standard input and standard output are both terminals.
  static bool IsTerminal();

  // Turns line editing and echo off; Ctrl+C still interrupts. Calls nest, and the end of the program
  // restores the settings whatever the depth.
  static bool EnterRawMode();
  static void LeaveRawMode();

  static bool ReadChar(char& c, int timeout);
  static bool InputAvailable(int timeout);
  static void FlushInput();

  // Writes and flushes, or raises ETerminal.
  static void Write(std::string_view text);

  // Sends the request, and returns what arrives up to and including `terminator`, or until the time is up.
  static std::string Query(std::string_view request, char terminator, int timeout);

  // The window size of standard output, else COLUMNS and LINES without pixel sizes.
  static bool GetSize(int& columns, int& rows, int& pixelWidth, int& pixelHeight);

  static void SetColorRegisters(int count);
  static void ShowCursor(bool visible) { Write(visible ? "\033[?25h" : "\033[?25l"); }
  static void SaveCursor() { Write("\0337"); }
  static void RestoreCursor() { Write("\0338"); }

  // Positions count from 1.
  static void MoveTo(int x, int y);
};

// Asks the terminal, waiting at most twice `timeout`, and returns info.HasSixel. Having no terminal or a
// silent one is no error. The environment overrides a terminal that denies having sixel graphics.
bool DetectSixel(TSixelTerminalInfo& info, int timeout);

// Whether TERM or TERM_PROGRAM names a terminal that is known to have sixel graphics.
bool EnvironmentHasSixel();

// How many colours a picture should use. Raises the terminal's number of registers where that helps.
int SixelRequestColors(TSixelTerminalInfo& info, int wanted);

struct TCSIReply {
  char Marker = 0;  // One of "<=>?", if there is one.
  std::vector<int> Params;
  char Final = 0;
};
using TCSIReplyArray = std::vector<TCSIReply>;

// The complete control sequences in `text`. Everything else is skipped.
TCSIReplyArray ParseCSIReplies(std::string_view text);

void ApplyDeviceAttributes(std::span<const TCSIReply> replies, TSixelTerminalInfo& info);
void ApplyGeometry(std::span<const TCSIReply> replies, TSixelTerminalInfo& info);

}  // namespace kiv
