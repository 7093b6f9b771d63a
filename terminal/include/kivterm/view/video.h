#pragma once

#include <memory>
#include <vector>

#include <kivterm/driver.h>
#include <kivterm/view.h>

namespace kivterm {

// A view on a driver. Text is measured with the hook of <kiv/terminal/widthhook.h>.
class TTerminalView_Video_Base : public TTerminalView {
 public:
  explicit TTerminalView_Video_Base(std::unique_ptr<TConsoleDriver> driver);

  TConsoleDriver& Driver() { return *FDriver; }

  int GetCursorX() const override { return FFrame.CursorX; }
  int GetCursorY() const override { return FFrame.CursorY; }
  int GetHeight() const override { return FFrame.Size.Height; }
  int GetWidth() const override { return FFrame.Size.Width; }
  void SetCell(int x, int y, const TCell& cell) override;
  void UpdateScreen() override;
  void IdleLoop() override;
  void HideCursor() override { FFrame.CursorVisible = false; }
  void ShowCursor() override { FFrame.CursorVisible = true; }
  void StartBlinkingCursor() override {}
  void StopBlinkingCursor() override {}
  void SetCursorPos(int x, int y) override;
  bool Resize(int width, int height) override;
  bool CheckPendingResize(int& width, int& height) override;
  int StringDisplayWidth(std::u16string_view text) const override;
  bool IsClosed() const override { return FDriver->Closed; }

 private:
  void SetSize(TScreenSize size);
  int SpanOf(size_t index) const;

  std::unique_ptr<TConsoleDriver> FDriver;
  TScreenSize FDriverSize;
  std::vector<TCell> FCells;
  TFrame FFrame;
  int FNextWait = 0;  // In microseconds.
};

// The view on the terminal of standard input and output, which is raw and on its alternate screen while this
// lives. Raises ETerminal if there is none.
class TTerminalView_Video : public TTerminalView_Video_Base {
 public:
  TTerminalView_Video();
};

}  // namespace kivterm
