#include "console/ansipainter.h"

#include <fmt/core.h>

#include <algorithm>
#include <iterator>
#include <span>

#include <kiv/core/unicode.h>

namespace kivterm {
namespace {

constexpr std::string_view ZeroWidthJoiner = "\u200D";
constexpr std::string_view WrapOn = "\033[?7h", WrapOff = "\033[?7l";

// Whether more than one code point makes the cluster.
bool HasMarks(std::u16string_view cluster) { return cluster.size() > (kiv::IsSurrogate(cluster[0]) ? 2 : 1); }

// By TRenditionFlag.
constexpr std::string_view RenditionCodes[] = {";1", ";2", ";3", ";4", ";5", ";6", ";7", ";8", ";9", ";21"};

// `base` is 30 for the foreground and 40 for the background.
std::string ColorCode(TColor color, int base) {
  if (color >= cDefaultForeground) return {};
  const int index = ColorToSGR(color);
  if (index >= 16) return fmt::format(";{};5;{}", base + 8, index);
  return fmt::format(";{}", base + index % 8 + (index >= 8 ? 60 : 0));
}

void AppendPen(std::string& out, const TAttribute& pen) {
  out += "\033[0";
  for (const TRenditionFlag flag : pen.RenditionFlags) out += RenditionCodes[flag];
  out.append(ColorCode(pen.ForegroundColor, 30)).append(ColorCode(pen.BackgroundColor, 40)) += 'm';
}

bool HoldsEmojiModifier(const TFrameCell& cell) {
  const std::u16string_view text = cell.Cell.ExtendedGraphemeCluster;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i - 1] == 0xD83C && text[i] >= 0xDFFB && text[i] <= 0xDFFF) return true;
  }
  return false;
}

// Some terminals give a skin-tone modifier two columns of its own, wherever it stands in a sequence, and lose
// it when anything but the next character is written there; so from such a cell to the end of its row the
// columns are theirs, not ours. The
// first cell of a row from which on the row is written in one run, without cursor motions, or its end.
size_t StartOfRun(std::span<const TFrameCell> shown, std::span<const TFrameCell> next) {
  size_t run = 0;
  while (run < next.size() && !HoldsEmojiModifier(shown[run]) && !HoldsEmojiModifier(next[run])) ++run;
  for (size_t i = run; i < next.size(); ++i) {
    if (shown[i] != next[i]) return run;
  }
  return next.size();
}

void AppendMove(std::string& out, size_t x, size_t y) {
  fmt::format_to(std::back_inserter(out), "\033[{};{}H", y + 1, x + 1);
}

}  // namespace

std::string TAnsiPainter::Paint(const TFrame& frame) {
  std::string out = "\033[?25l\033[0m";
  if (FShown.Cells.empty() || FShown.Size != frame.Size) {
    out += "\033[2J";
    FShown = {frame.Size, std::vector<TFrameCell>(frame.Cells.size())};
  }

  const size_t width = frame.Size.Width;
  TAttribute pen;
  size_t next = SIZE_MAX;  // The cell that the terminal's cursor is known to be at.
  size_t run = 0;
  for (size_t i = 0; i < frame.Cells.size(); ++i) {
    if (i % width == 0) {
      const std::span shown = std::span(FShown.Cells).subspan(i, width);
      run = i + StartOfRun(shown, std::span(frame.Cells).subspan(i, width));
    }
    if (FShown.Cells[i] == frame.Cells[i] && i < run) continue;
    const auto& [cell, span] = FShown.Cells[i] = frame.Cells[i];
    if (span == 0) continue;
    if (i != next || i % width == 0) AppendMove(out, i % width, i / width);
    if (cell.Attribute != pen) AppendPen(out, pen = cell.Attribute);
    std::string text = kiv::Utf16ToUtf8(cell.ExtendedGraphemeCluster);
    // A joiner that ends a cell would join the terminal's next character to it, wherever that is put.
    while (text.ends_with(ZeroWidthJoiner)) text.resize(text.size() - ZeroWidthJoiner.size());
    // The console does not wrap, and some terminals then put the marks of the last column before its
    // character; with wrapping, the cursor waits after it, and the next move ends the wait.
    if (i % width == width - 1 && HasMarks(cell.ExtendedGraphemeCluster)) {
      out.append(WrapOn).append(text).append(WrapOff);
    } else {
      out += text;
    }
    // Beyond ASCII, terminals disagree about widths.
    next = text.size() == 1 || i >= run ? i + std::max(span, 1) : SIZE_MAX;
  }

  AppendMove(out, frame.CursorX, frame.CursorY);
  if (frame.CursorVisible) out += "\033[?25h";
  return out;
}

}  // namespace kivterm
