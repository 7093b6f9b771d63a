// What the text console and the window have in common: they show frames, and deliver keys and mouse events.

#pragma once

#include <deque>
#include <vector>

#include <kivterm/base.h>

namespace kivterm {

struct TScreenSize {
  int Width = 80;
  int Height = 24;

  bool operator==(const TScreenSize&) const = default;
};

// A cell that is ready to be drawn: its text is one cluster without control characters, and never empty.
struct TFrameCell {
  TCell Cell{DefaultAttribute, u" "};
  int Span = 1;  // 2 for a wide character, and 0 for the cell that it covers.

  bool operator==(const TFrameCell&) const = default;
};

struct TFrame {
  TScreenSize Size;
  std::vector<TFrameCell> Cells;  // Row after row.
  int CursorX = 0;
  int CursorY = 0;
  bool CursorVisible = true;
};

struct TMouseEvent {
  int X = 0;
  int Y = 0;
  uint16_t Buttons = 0;  // Bit 0 is button 1.
};

struct TInputQueues {
  // A driver reads no more keys while this many wait, as they do while the host reads none.
  static constexpr size_t MaxKeys = 65536;

  std::deque<TKeyEvent> Keys;
  std::deque<TMouseEvent> Mouse;

  bool IsEmpty() const { return Keys.empty() && Mouse.empty(); }
  bool HasRoomForKeys() const { return Keys.size() < MaxKeys; }
};

// The oldest event, or an empty one.
template <class TEvent>
TEvent TakeEvent(std::deque<TEvent>& queue) {
  if (queue.empty()) return {};
  const TEvent event = queue.front();
  queue.pop_front();
  return event;
}

class TConsoleDriver {
 public:
  TConsoleDriver() = default;
  TConsoleDriver(const TConsoleDriver&) = delete;
  TConsoleDriver& operator=(const TConsoleDriver&) = delete;
  virtual ~TConsoleDriver() = default;

  // The size now, or the last one known.
  virtual TScreenSize Size() = 0;

  virtual void Draw(const TFrame& frame) = 0;

  // Fills Input with what has arrived, waiting at most so long for the first of it.
  virtual void Poll(int microseconds) = 0;

  virtual void EnableMouse(bool enabled) noexcept = 0;

  TInputQueues Input;
  bool Closed = false;  // The window was closed, or the console has hung up.
};

}  // namespace kivterm
