#pragma once

#include <kivterm/driver.h>
#include <kivterm/pointer.h>

namespace kivterm {

constexpr TPointingDeviceEvent MouseEvent2TerminalPointingDeviceEvent(const TMouseEvent& event) {
  return {event.X, event.Y, TPointingDeviceButtonState::FromBits(event.Buttons & 0x7FFF)};
}

// The mouse of a console or window, whose driver must outlive it. The driver reports it while this lives.
class TTerminalPointingDeviceInput_Mouse : public TTerminalPointingDeviceInput {
 public:
  explicit TTerminalPointingDeviceInput_Mouse(TConsoleDriver& driver) : FDriver(driver) {
    FDriver.EnableMouse(true);
  }
  TTerminalPointingDeviceInput_Mouse(const TTerminalPointingDeviceInput_Mouse&) = delete;
  TTerminalPointingDeviceInput_Mouse& operator=(const TTerminalPointingDeviceInput_Mouse&) = delete;
  ~TTerminalPointingDeviceInput_Mouse() override { FDriver.EnableMouse(false); }

  bool IsEventAvailable() override { return !FDriver.Input.Mouse.empty(); }
  TPointingDeviceEvent GetEvent() override {
    return MouseEvent2TerminalPointingDeviceEvent(TakeEvent(FDriver.Input.Mouse));
  }

 private:
  TConsoleDriver& FDriver;
};

}  // namespace kivterm
