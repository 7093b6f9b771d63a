/*
 * Holds the cells of the normal and the alternate screen and copies the current one to the view.
 * Writes, erasures and scrolls touch the current buffer only and set FChanged, without which
 * UpdateView does nothing. The cursor goes to the view at once; only its row is kept, one per
 * buffer, for Resize to decide which rows to drop.
 */
#include <kivterm/model.h>

#include <fmt/core.h>

#include <algorithm>

#include <kiv/core/unicode.h>

namespace kivterm {
namespace {

// Shifts `items` towards their start by `count`, or towards their end, and returns those that wrapped round.
template <class T>
std::span<T> Rotate(std::span<T> items, int count) {
  // Widened first, as the absolute value of the lowest int does not fit an int. A count of zero
  // moves nothing and returns an empty span.
  const size_t moved = std::min<size_t>(std::abs(int64_t{count}), items.size());
  std::rotate(items.begin(), count > 0 ? items.begin() + moved : items.end() - moved, items.end());
  return count > 0 ? items.last(moved) : items.first(moved);
}

void EraseCells(std::span<TCell> cells, const TAttribute attribute) {
  for (TCell& cell : cells) {
    cell.Attribute = attribute;
    cell.ExtendedGraphemeCluster.clear();
  }
}

}  // namespace

TTerminalModel::TTerminalModel(TTerminalView& view) : FView(view) {
  SetSize(std::clamp(view.GetWidth(), MinScreenSize, MaxScreenSize),
          std::clamp(view.GetHeight(), MinScreenSize, MaxScreenSize));
}

void TTerminalModel::SetSize(int width, int height) {
  for (std::vector<TRow>& rows : FBuffers) {
    rows.resize(height);
    for (TRow& row : rows) row.resize(width);
  }
  FWidth = width;
  FHeight = height;
  FChanged = true;
}

bool TTerminalModel::Resize(int width, int height) {
  width = std::clamp(width, MinScreenSize, MaxScreenSize);
  height = std::clamp(height, MinScreenSize, MaxScreenSize);
  // The view may refuse, so it is asked before any row is dropped.
  if (!FView.Resize(width, height)) return false;
  for (const TScreenBuffer buffer : {sbNormal, sbAlternate}) {
    // Rows go from the top until the cursor's row fits: with the cursor in row 23 and a new height
    // of 20, four go and it lands in row 19.
    const int excess = std::max(FCursorRows[buffer] + 1 - height, 0);
    FBuffers[buffer].erase(FBuffers[buffer].begin(), FBuffers[buffer].begin() + excess);
    FCursorRows[buffer] -= excess;
  }
  SetSize(width, height);
  return true;
}

const TCell& TTerminalModel::GetCell(int x, int y) const {
  if (x < 0 || x >= FWidth || y < 0 || y >= FHeight) {
    throw kiv::ERangeError(fmt::format("The cell {},{} lies outside the screen", x, y));
  }
  return FBuffers[FBuffer][y][x];
}

std::string TTerminalModel::RowText(int y) const {
  std::u16string text;
  for (int x = 0; x < FWidth; ++x) {
    const std::u16string& cluster = GetCell(x, y).ExtendedGraphemeCluster;
    // The empty cell after a wide character is its second half and adds nothing; other empty cells
    // count as spaces.
    const bool covered = x > 0 && FView.StringDisplayWidth(GetCell(x - 1, y).ExtendedGraphemeCluster) > 1;
    text += cluster.empty() && !covered ? u" " : cluster;
  }
  // For a blank row the search gives npos, and npos + 1 is 0, so the whole text goes.
  text.erase(text.find_last_not_of(u' ') + 1);
  return kiv::Utf16ToUtf8(text);
}

TCellRect TTerminalModel::Clip(TCellRect area) const {
  // Right and bottom are held to at least left and top, so an area off the screen becomes empty.
  const int left = std::clamp(area.Left, 0, FWidth), top = std::clamp(area.Top, 0, FHeight);
  return {left, top, std::clamp(area.Right, left, FWidth), std::clamp(area.Bottom, top, FHeight)};
}

std::span<TCell> TTerminalModel::Cells(int y, const TCellRect& area) {
  return std::span(FBuffers[FBuffer][y]).subspan(area.Left, area.Right - area.Left);
}

void TTerminalModel::PutCluster(int x, int y, std::u16string_view cluster, int span,
                                const TAttribute& attribute) {
  if (x < 0 || x >= FWidth || y < 0 || y >= FHeight) return;
  TCell& cell = FBuffers[FBuffer][y][x];
  cell.Attribute = attribute;
  cell.ExtendedGraphemeCluster = cluster;
  // The covered cells must be empty, or TTerminalView_Video_Base shows a blank for the wide
  // character.
  if (span > 1) Erase({x + 1, y, x + std::min(span, FWidth), y + 1}, attribute);
  FChanged = true;
}

void TTerminalModel::PutAscii(int x, int y, std::string_view text, TAttribute attribute) {
  if (x < 0 || x >= FWidth || y < 0 || y >= FHeight) return;
  TCell* cell = &FBuffers[FBuffer][y][x];
  for (const char c : text.substr(0, FWidth - x)) {
    cell->Attribute = attribute;
    cell->ExtendedGraphemeCluster.clear();
    cell->ExtendedGraphemeCluster.push_back(c);
    ++cell;
  }
  FChanged = true;
}

void TTerminalModel::Erase(TCellRect area, const TAttribute& attribute) {
  area = Clip(area);
  for (int y = area.Top; y < area.Bottom; ++y) EraseCells(Cells(y, area), attribute);
  FChanged = true;
}

void TTerminalModel::Scroll(TCellRect area, int up, int left, const TAttribute& attribute) {
  area = Clip(area);
  const int height = area.Bottom - area.Top;
  up = std::clamp(up, -height, height);
  if (area.Right - area.Left == FWidth) {
    Rotate(std::span(FBuffers[FBuffer]).subspan(area.Top, height), up);
  } else if (up != 0) {
    // Starts at the edge that rows move to. With rows 2 to 5 and up = 1, the swaps 2-3, 3-4 and
    // 4-5 leave the old row 2 in row 5, to be erased.
    for (int i = 0; i < height - std::abs(up); ++i) {
      const int y = up > 0 ? area.Top + i : area.Bottom - 1 - i;
      std::ranges::swap_ranges(Cells(y, area), Cells(y + up, area));
    }
  }
  const int firstFreed = up > 0 ? area.Bottom - up : area.Top;
  // Sets FChanged even for an empty area, on which a purely sideways scroll relies.
  Erase({area.Left, firstFreed, area.Right, firstFreed + std::abs(up)}, attribute);
  if (left == 0) return;
  for (int y = area.Top; y < area.Bottom; ++y) EraseCells(Rotate(Cells(y, area), left), attribute);
}

void TTerminalModel::SetCursor(int x, int y) {
  FCursorRows[FBuffer] = std::clamp(y, 0, FHeight - 1);
  FView.SetCursorPos(std::clamp(x, 0, FWidth - 1), FCursorRows[FBuffer]);
  FChanged = true;
}

void TTerminalModel::SetScreenBuffer(TScreenBuffer buffer) {
  FBuffer = buffer;
  FChanged = true;
}

void TTerminalModel::SetInverted(bool inverted) {
  FInverted = inverted;
  FChanged = true;
}

void TTerminalModel::UpdateView() {
  if (!std::exchange(FChanged, false)) return;
  for (int y = 0; y < FHeight; ++y) {
    for (int x = 0; x < FWidth; ++x) {
      TCell cell = FBuffers[FBuffer][y][x];
      TRenditionFlags& flags = cell.Attribute.RenditionFlags;
      // An inverse cell on an inverted screen shows as normal. The flag changes in a copy, so the
      // buffer keeps what was written.
      flags.Set(rfInverse, flags.Contains(rfInverse) != FInverted);
      FView.SetCell(x, y, cell);
    }
  }
  FView.UpdateScreen();
}

}  // namespace kivterm
