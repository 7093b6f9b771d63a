#pragma once

#include <array>
#include <span>
#include <vector>

#include <kivterm/view.h>

namespace kivterm {

// The cells from Left and Top up to, but without, Right and Bottom.
struct TCellRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// The contents of the normal and the alternate screen. Changes are clipped to the screen, and reach the view
// with UpdateView. The view must outlive the model.
class TTerminalModel {
 public:
  explicit TTerminalModel(TTerminalView& view);

  TTerminalView& View() { return FView; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  // Raises ERangeError outside the screen.
  const TCell& GetCell(int x, int y) const;

  // The text of a row in UTF-8, without trailing blanks.
  std::string RowText(int y) const;

  // Writes a cluster, and erases the other cells that it covers.
  void PutCluster(int x, int y, std::u16string_view cluster, int span, const TAttribute& attribute);

  // Writes printable ASCII characters into one row.
  void PutAscii(int x, int y, std::string_view text, TAttribute attribute);

  void Erase(TCellRect area, const TAttribute& attribute);

  // Moves the contents of an area up and left, or with negative counts down and right, and erases the rest.
  void Scroll(TCellRect area, int up, int left, const TAttribute& attribute);

  void SetCursor(int x, int y);
  void SetScreenBuffer(TScreenBuffer buffer);
  void SetInverted(bool inverted);

  // Keeps what fits at the top left, but scrolls each screen so that the line of its last cursor stays.
  // False, without a change, if the view refuses.
  bool Resize(int width, int height);

  // Draws the screen, if it has changed.
  void UpdateView();

 private:
  using TRow = std::vector<TCell>;

  void SetSize(int width, int height);
  TCellRect Clip(TCellRect area) const;
  std::span<TCell> Cells(int y, const TCellRect& area);

  TTerminalView& FView;
  int FWidth = 0;
  int FHeight = 0;
  std::array<std::vector<TRow>, 2> FBuffers;
  std::array<int, 2> FCursorRows{};  // Of each buffer, when it was last shown.
  TScreenBuffer FBuffer = sbNormal;
  bool FInverted = false;
  bool FChanged = true;
};

}  // namespace kivterm
