#pragma once

#include <kivterm/console.h>
#include <kivterm/view/video/window.h>

namespace kivterm {

// A terminal in a window, with TWindowOptions::FromEnvironment(). Closing the window ends Run.
class TWindowTerminal : private TTerminalDevices<TTerminalView_Video_Window>, public TTerminal {
 public:
  TWindowTerminal() : TTerminal(View, Keyboard, Mouse) {}
};

}  // namespace kivterm
