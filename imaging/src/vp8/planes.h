#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace kiv::vp8 {

// The samples of one component, for whole macroblocks, with a row above them and a margin on either side.
// It keeps a window of macroblock rows, which slides down as the picture is decoded. The memory is not
// touched before it is written.
class TPlane {
 public:
  static constexpr int Margin = 8;

  // `blockSize` lines to a macroblock row, and `windowRows` of them kept at once.
  TPlane(int width, int blockSize, int windowRows)
      : FWidth(width),
        FBlockSize(blockSize),
        FLines(blockSize * windowRows),
        FSamples(std::make_unique_for_overwrite<uint8_t[]>(Stride() * (FLines + 1))) {}

  int Width() const { return FWidth; }
  ptrdiff_t Stride() const { return FWidth + 2 * Margin; }

  // Line y must lie in the window, or be the line above it.
  uint8_t* At(int x, int y) const { return FSamples.get() + (y - FFirst + 1) * Stride() + Margin + x; }

  // Makes room for macroblock row `row`, and keeps the rows from `kept` on, with the line above them.
  void Expose(int row, int kept) {
    if (FBlockSize * (row + 1) - FFirst <= FLines) return;
    const int first = FBlockSize * kept;
    std::memmove(FSamples.get(), At(-Margin, first - 1), (FFirst + FLines - first + 1) * Stride());
    FFirst = first;
  }

 private:
  int FWidth;
  int FBlockSize;
  int FLines;
  int FFirst = 0;  // The first line in the window.
  std::unique_ptr<uint8_t[]> FSamples;
};

// The three components of a picture of `columns` by `rows` macroblocks.
struct TPlanes {
  // How many macroblock rows each plane keeps, unless the picture has fewer.
  static constexpr int WindowRows = 32;

  // The loop filter of the row above changes the last lines of the row above that, and the conversion to RGB
  // lags one row further behind.
  static constexpr int RowsInUse = 3;

  TPlanes(int columns, int rows)
      : Y(16 * columns, 16, std::min(rows, WindowRows)),
        U(8 * columns, 8, std::min(rows, WindowRows)),
        V(8 * columns, 8, std::min(rows, WindowRows)) {}

  // Makes room for macroblock row `row`; the rows before it that are still in use stay.
  void Expose(int row) {
    for (TPlane* plane : {&Y, &U, &V}) plane->Expose(row, row - RowsInUse);
  }

  TPlane Y;
  TPlane U;
  TPlane V;
};

}  // namespace kiv::vp8
