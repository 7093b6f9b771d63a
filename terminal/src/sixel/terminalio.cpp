/*
 * Handles the terminal's side of sixel output on a POSIX system: raw input with time limits,
 * requests and their replies, window sizes and cursor moves. Input goes through one shared TInput,
 * made on first use, which holds the descriptor, the saved settings, the depth of raw mode and one
 * character read ahead. Query writes a request and collects the answer through ReadChar, which
 * takes the character that InputAvailable has fetched. Enter raw mode before a query and leave it
 * afterwards, or the terminal driver holds the reply back until a line ends.
 */
#include <fcntl.h>
#include <fmt/core.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include <kiv/core/handle.h>
#include <kiv/core/numbertext.h>
#include <kiv/core/ticks.h>
#include <kiv/terminal/sixelbitmap.h>
#include <kiv/terminal/sixelterminal.h>

#include "posixio.h"

namespace kiv {
namespace {

struct TInput {
  TInput() {
    // With standard input redirected, the keyboard and the replies are still reached through the
    // controlling terminal.
    if (isatty(STDIN_FILENO)) return;
    Opened.Reset(open("/dev/tty", O_RDWR | O_CLOEXEC));
    Descriptor = Opened.Get();
  }
  ~TInput() {
    // Gives the user's settings back if the program exits while still in raw mode.
    if (RawDepth > 0) Restore();
  }
  void Restore() const { tcsetattr(Descriptor, TCSANOW, &Saved); }

  TDescriptor Opened;
  int Descriptor = STDIN_FILENO;
  termios Saved{};
  int RawDepth = 0;
  // Read by InputAvailable but not yet taken by ReadChar.
  std::optional<char> PushedBack;
};

TInput& Input() {
  static TInput input;
  return input;
}

// Never negative, because poll would take a negative timeout as no limit at all.
int Remaining(int64_t deadline) {
  return static_cast<int>(std::max<int64_t>(deadline - TickMilliseconds(), 0));
}

// Without a descriptor, poll only lets the time pass.
bool WaitForInput(int timeout) {
  // The deadline is fixed once, so a wait that signals interrupt goes on with the time left
  // instead of starting anew.
  const int64_t deadline = TickMilliseconds() + timeout;
  pollfd request{Input().Descriptor, POLLIN, 0};
  int ready = 0;
  do {
    ready = poll(&request, 1, Remaining(deadline));
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

// The sequence has the row first and counts from 1: x = 5, y = 3 gives "\033[3;5H".
std::string CursorPosition(int x, int y) {
  return fmt::format("\033[{};{}H", std::max(y, 1), std::max(x, 1));
}

}  // namespace

bool TSixelTerminal::IsTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

// Calls nest, and only the outermost saves and changes the settings. A failed call does not raise
// the depth, so it must not be paired with LeaveRawMode.
bool TSixelTerminal::EnterRawMode() {
  TInput& input = Input();
  if (input.RawDepth == 0) {
    if (tcgetattr(input.Descriptor, &input.Saved) != 0) return false;
    termios raw = input.Saved;
    raw.c_lflag &= ~(ICANON | ECHO);
    // A read returns as soon as there is one byte. The time limits come from poll instead.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(input.Descriptor, TCSANOW, &raw) != 0) return false;
  }
  ++input.RawDepth;
  return true;
}

void TSixelTerminal::LeaveRawMode() {
  TInput& input = Input();
  if (input.RawDepth > 0 && --input.RawDepth == 0) input.Restore();
}

bool TSixelTerminal::InputAvailable(int timeout) {
  TInput& input = Input();
  char c = 0;
  if (!input.PushedBack && WaitForInput(timeout) && read(input.Descriptor, &c, 1) == 1) input.PushedBack = c;
  return input.PushedBack.has_value();
}

bool TSixelTerminal::ReadChar(char& c, int timeout) {
  if (!InputAvailable(timeout)) return false;
  c = *std::exchange(Input().PushedBack, std::nullopt);
  return true;
}

void TSixelTerminal::FlushInput() {
  while (InputAvailable(0)) Input().PushedBack.reset();
}

void TSixelTerminal::Write(std::string_view text) { WriteStandardOutput(text); }

// The timeout covers the whole reply, not each character. The result includes the terminator, or
// is whatever had arrived when time ran out.
std::string TSixelTerminal::Query(std::string_view request, char terminator, int timeout) {
  Write(request);
  const int64_t deadline = TickMilliseconds() + std::max(timeout, 0);
  std::string reply;
  for (char c = 0; ReadChar(c, Remaining(deadline));) {
    reply += c;
    // Waiting characters can be read even with no time left, so without the second test a steady
    // stream could keep the loop going.
    if (c == terminator || TickMilliseconds() > deadline) break;
  }
  return reply;
}

bool TSixelTerminal::GetSize(int& columns, int& rows, int& pixelWidth, int& pixelHeight) {
  winsize size{};
  const bool known = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
  // Without a usable answer from the system, the size comes from the environment and the pixel
  // sizes are 0, for unknown.
  columns = known ? size.ws_col : ParseIntOr(EnvVar("COLUMNS"), 0);
  rows = known ? size.ws_row : ParseIntOr(EnvVar("LINES"), 0);
  pixelWidth = known ? size.ws_xpixel : 0;
  pixelHeight = known ? size.ws_ypixel : 0;
  return columns > 0 && rows > 0;
}

void TSixelTerminal::SetColorRegisters(int count) { Write(fmt::format("\033[?1;3;{}S", count)); }

void TSixelTerminal::MoveTo(int x, int y) { Write(CursorPosition(x, y)); }

void TSixelBitmap::Draw() const { TSixelTerminal::Write(ToSixel()); }

void TSixelBitmap::DrawAt(int x, int y) const {
  // ESC 7 saves the cursor and ESC 8 restores it. An octal escape ends after three digits, so the
  // 7 and the 8 are characters of their own.
  TSixelTerminal::Write(fmt::format("\0337{}{}\0338", CursorPosition(x, y), ToSixel()));
}

}  // namespace kiv
