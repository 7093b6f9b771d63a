#include <algorithm>

#include <kiv/core/arithmetic.h>
#include <kiv/terminal/cellwidth.h>
#include <kivterm/view/video.h>

namespace kivterm {
namespace {

// The view cannot wait for the host's output, so it waits ever longer while nothing happens. In microseconds.
constexpr int ShortestWait = 50;
constexpr int LongestWait = 25'000;

bool IsControl(char16_t c) { return c < ' ' || (c >= 0x7F && c < 0xA0); }

}  // namespace

TTerminalView_Video_Base::TTerminalView_Video_Base(std::unique_ptr<TConsoleDriver> driver)
    : FDriver(std::move(driver)), FDriverSize(FDriver->Size()) {
  SetSize({std::clamp(FDriverSize.Width, MinScreenSize, MaxScreenSize),
           std::clamp(FDriverSize.Height, MinScreenSize, MaxScreenSize)});
}

void TTerminalView_Video_Base::SetSize(TScreenSize size) {
  FCells.assign(static_cast<size_t>(size.Width) * size.Height, {});
  FFrame.Cells.resize(FCells.size());
  FFrame.Size = size;
  FFrame.CursorX = FFrame.CursorY = 0;
}

bool TTerminalView_Video_Base::Resize(int width, int height) {
  if (std::min(width, height) < MinScreenSize || std::max(width, height) > MaxScreenSize) return false;
  SetSize({width, height});
  return true;
}

bool TTerminalView_Video_Base::CheckPendingResize(int& width, int& height) {
  const TScreenSize size = FDriver->Size();
  const bool changed = size != std::exchange(FDriverSize, size);
  width = changed ? size.Width : -1;
  height = changed ? size.Height : -1;
  return changed;
}

void TTerminalView_Video_Base::SetCell(int x, int y, const TCell& cell) {
  if (x >= 0 && x < GetWidth() && y >= 0 && y < GetHeight()) FCells[y * GetWidth() + x] = cell;
}

void TTerminalView_Video_Base::SetCursorPos(int x, int y) {
  FFrame.CursorX = std::clamp(x, 0, GetWidth() - 1);
  FFrame.CursorY = std::clamp(y, 0, GetHeight() - 1);
  FNextWait = 0;
}

int TTerminalView_Video_Base::StringDisplayWidth(std::u16string_view text) const {
  int64_t width = 0;
  kiv::StringDisplayWidthFunc(text, -1, width);
  return kiv::Saturate<int>(width);
}

// The columns that a cell's text takes; 0 if it cannot be shown, like a wide character that has lost a half.
int TTerminalView_Video_Base::SpanOf(size_t index) const {
  const std::u16string& text = FCells[index].ExtendedGraphemeCluster;
  if (text.empty() || std::ranges::any_of(text, IsControl)) return 0;
  if (text.size() == 1 && text[0] < 0x80) return 1;
  if (StringDisplayWidth(text) < 2) return 1;
  return (index + 1) % GetWidth() != 0 && FCells[index + 1].Erased() ? 2 : 0;
}

void TTerminalView_Video_Base::UpdateScreen() {
  for (size_t i = 0; i < FCells.size(); ++i) {
    const int span = SpanOf(i);
    FFrame.Cells[i] = {span > 0 ? FCells[i] : Cell(u" ", FCells[i].Attribute), std::max(span, 1)};
    if (span == 2) FFrame.Cells[++i] = {.Span = 0};
  }
  FDriver->Draw(FFrame);
}

// Events that wait, such as keys that the host has yet to take, are no reason to stop reading.
void TTerminalView_Video_Base::IdleLoop() {
  FDriver->Poll(FDriver->Input.IsEmpty() ? FNextWait : 0);
  FNextWait = FDriver->Input.IsEmpty() ? std::clamp(2 * FNextWait, ShortestWait, LongestWait) : 0;
}

}  // namespace kivterm
