#pragma once

#include <kivterm/base.h>
#include <kivterm/driver.h>

namespace kivterm {

class TTerminalKeyboardInput {
 public:
  virtual ~TTerminalKeyboardInput() = default;

  virtual bool IsEventAvailable() = 0;

  // Takes the event that is available.
  virtual TKeyEvent GetEvent() = 0;
};

// The keyboard of a console or window, whose driver must outlive it.
class TTerminalKeyboardInput_Keyboard : public TTerminalKeyboardInput {
 public:
  explicit TTerminalKeyboardInput_Keyboard(TConsoleDriver& driver) : FKeys(driver.Input.Keys) {}

  bool IsEventAvailable() override { return !FKeys.empty(); }
  TKeyEvent GetEvent() override { return TakeEvent(FKeys); }

 private:
  std::deque<TKeyEvent>& FKeys;
};

}  // namespace kivterm
