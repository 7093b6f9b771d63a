#pragma once

#include <kivterm/console.h>

namespace kivterm {

// A driver that keeps the last frame, and never waits.
struct TMemoryDriver : TConsoleDriver {
  TScreenSize Size() override { return CurrentSize; }
  void Draw(const TFrame& frame) override { Frame = frame; }
  void Poll(int microseconds) override { LastWait = microseconds; }
  void EnableMouse(bool) noexcept override {}

  TScreenSize CurrentSize{20, 5};
  TFrame Frame;
  int LastWait = 0;
};

struct TMemoryView : TTerminalView_Video_Base {
  TMemoryView() : TTerminalView_Video_Base(std::make_unique<TMemoryDriver>()) {}
};

struct TMemoryTerminal : private TTerminalDevices<TMemoryView>, TTerminal {
  TMemoryTerminal() : TTerminal(View, Keyboard, Mouse) {}

  TMemoryDriver& Driver() { return static_cast<TMemoryDriver&>(View.Driver()); }

  // Makes passes until all queued events are handled.
  void Settle() {
    bool closed = false;
    do {
      Update(closed);
    } while (!Driver().Input.IsEmpty());
  }
};

}  // namespace kivterm
