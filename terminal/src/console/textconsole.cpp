// The driver for the terminal that the process runs on.

#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <kiv/core/ticks.h>
#include <kivterm/view/video.h>

#include "console/ansipainter.h"
#include "console/inputdecoder.h"
#include "posixio.h"

namespace kivterm {
namespace {

// The alternate screen, without wrapping at the right edge, and with pasted text marked.
constexpr std::string_view EnterScreen = "\033[?1049h\033[?7l\033[?2004h";
constexpr std::string_view LeaveScreen = "\033[?2004l\033[0m\033[?7h\033[?25h\033[?1049l";

// How long the rest of a sequence may take before ESC counts as the Escape key.
constexpr int EscapeMilliseconds = 40;

bool WaitForInput(int microseconds) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(STDIN_FILENO, &readable);
  timeval timeout{microseconds / 1'000'000, microseconds % 1'000'000};
  return select(STDIN_FILENO + 1, &readable, nullptr, nullptr, &timeout) > 0;
}

class TTextConsole final : public TConsoleDriver {
 public:
  TTextConsole() {
    if (tcgetattr(STDIN_FILENO, &FSaved) != 0) kiv::RaiseSystemError("use standard input as a terminal");
    termios raw = FSaved;
    cfmakeraw(&raw);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) kiv::RaiseSystemError("put the terminal into raw mode");
    kiv::TryWriteStandardOutput(EnterScreen);  // If this fails, so will Draw, which reports it.
  }

  ~TTextConsole() override {
    kiv::TryWriteStandardOutput(LeaveScreen);
    tcsetattr(STDIN_FILENO, TCSANOW, &FSaved);
  }

  TScreenSize Size() override {
    winsize size{};
    if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      const TScreenSize now{size.ws_col, size.ws_row};
      if (std::exchange(FSize, now) != now) FPainter.Invalidate();
    }
    return FSize;
  }

  void Draw(const TFrame& frame) override { kiv::WriteStandardOutput(FPainter.Paint(frame)); }

  // Keys that the host has yet to take stay with the terminal that we run on.
  void Poll(int microseconds) override {
    if (!Input.HasRoomForKeys()) return;
    if (WaitForInput(microseconds)) {
      ReadInput();
    } else if (FDecoder.IsWaiting() && kiv::TickMilliseconds() - FLastInput >= EscapeMilliseconds) {
      FDecoder.Flush();
    }
  }

  // Buttons, all motion, and the SGR encoding.
  void EnableMouse(bool enabled) noexcept override {
    kiv::TryWriteStandardOutput(enabled ? "\033[?1000h\033[?1003h\033[?1006h"
                                        : "\033[?1006l\033[?1003l\033[?1000l");
  }

 private:
  void ReadInput() {
    char buffer[4096];
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    if (count > 0) {
      FDecoder.Decode({buffer, static_cast<size_t>(count)});
      FLastInput = kiv::TickMilliseconds();
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      Closed = true;
    }
  }

  termios FSaved{};
  TScreenSize FSize;
  TAnsiPainter FPainter;
  TInputDecoder FDecoder{Input};
  int64_t FLastInput = 0;
};

}  // namespace

TTerminalView_Video::TTerminalView_Video() : TTerminalView_Video_Base(std::make_unique<TTextConsole>()) {}

}  // namespace kivterm
