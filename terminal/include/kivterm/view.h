#pragma once

#include <string_view>

#include <kivterm/base.h>

namespace kivterm {

// What a screen model draws into. Positions count from 0.
class TTerminalView {
 public:
  virtual ~TTerminalView() = default;

  virtual int GetCursorX() const = 0;
  virtual int GetCursorY() const = 0;
  virtual int GetHeight() const = 0;
  virtual int GetWidth() const = 0;

  // Changes need not be visible before UpdateScreen.
  virtual void SetCell(int x, int y, const TCell& cell) = 0;
  virtual void UpdateScreen() = 0;

  // Called once in each pass of the terminal, and the only place where that may wait. It should not wait if
  // SetCursorPos was called since the last time: that follows each piece of the host's output.
  virtual void IdleLoop() = 0;

  virtual void HideCursor() = 0;
  virtual void ShowCursor() = 0;
  virtual void StartBlinkingCursor() = 0;
  virtual void StopBlinkingCursor() = 0;
  virtual void SetCursorPos(int x, int y) = 0;

  // False if the view cannot take that size.
  virtual bool Resize(int width, int height) = 0;

  // Reports each change of size by the user once; otherwise gives false, -1 and -1.
  virtual bool CheckPendingResize(int& width, int& height) = 0;

  virtual int StringDisplayWidth(std::u16string_view text) const = 0;

  // Whether the user has closed the view.
  virtual bool IsClosed() const { return false; }
};

}  // namespace kivterm
