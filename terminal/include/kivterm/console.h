#pragma once

#include <kivterm/kivterm.h>
#include <kivterm/pointer/mouse.h>
#include <kivterm/view/video.h>

namespace kivterm {

// A view with its keyboard and mouse. As a terminal's first base, it is built before TTerminal and outlives
// it.
template <class TView>
struct TTerminalDevices {
  TTerminalDevices() = default;

  TView View;
  TTerminalKeyboardInput_Keyboard Keyboard{View.Driver()};
  TTerminalPointingDeviceInput_Mouse Mouse{View.Driver()};
};

// A terminal inside the one that the process runs on. Raises ETerminal if there is none.
class TConsoleTerminal : private TTerminalDevices<TTerminalView_Video>, public TTerminal {
 public:
  TConsoleTerminal() : TTerminal(View, Keyboard, Mouse) {}
};

}  // namespace kivterm
