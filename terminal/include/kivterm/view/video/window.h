#pragma once

#include <string>

#include <kivterm/view/video.h>

namespace kivterm {

struct TWindowOptions {
  TScreenSize Size;      // At the start; the user may change it.
  std::string FontFile;  // If empty, the system's monospaced font.

  // 80 by 24, with the font that the environment variable KIVTERM_FONT names.
  static TWindowOptions FromEnvironment();
};

// The view in a window of its own; a process can have one at a time. Raises ETerminal if there is no display,
// or the font cannot be read.
class TTerminalView_Video_Window : public TTerminalView_Video_Base {
 public:
  explicit TTerminalView_Video_Window(const TWindowOptions& options = TWindowOptions::FromEnvironment());

  void StartBlinkingCursor() override;
  void StopBlinkingCursor() override;
};

}  // namespace kivterm
