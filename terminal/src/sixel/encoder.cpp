// A sixel picture is a device control string: raster attributes, colour definitions, and bands of six rows.
// A band is painted once for each of its colours, with one character for each column: 63 plus a bit for each
// row. "$" returns to the start of the band, "-" goes to the next, and "!n" repeats a character n times.

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include <kiv/terminal/sixelbitmap.h>

namespace kiv {
namespace {

constexpr size_t BandHeight = 6;

void AddCommand(std::string& out, char command, size_t number) {
  out += command;
  const fmt::format_int digits(number);
  out.append(digits.data(), digits.size());
}

void AddRun(std::string& out, char c, size_t count) {
  if (count >= 4) {
    AddCommand(out, '!', count);
    count = 1;
  }
  for (; count > 0; --count) out += c;
}

// Keeps, for each colour, only the columns that it occurs in, so the work does not grow with the palette.
class TBandEncoder {
 public:
  TBandEncoder(size_t width, size_t colors) : FWidth(width), FColumns(colors) {}

  void Encode(std::span<const int16_t> band, std::string& out) {
    Collect(band);
    for (const int16_t color : band) {  // Colours are painted in the order of their first appearance.
      if (color < 0 || FColumns[color].empty()) continue;
      Paint(color, out);
      FColumns[color].clear();
      if (--FColorsLeft == 0) break;
      out += '$';
    }
  }

 private:
  struct TColumn {
    uint32_t X;
    uint8_t Bits;
  };

  void Collect(std::span<const int16_t> band) {
    for (uint32_t x = 0; x < FWidth; ++x) {
      for (size_t at = x, bit = 1; at < band.size(); at += FWidth, bit <<= 1) {
        if (band[at] < 0) continue;
        std::vector<TColumn>& columns = FColumns[band[at]];
        if (columns.empty()) ++FColorsLeft;
        if (columns.empty() || columns.back().X != x) columns.push_back({x, 0});
        columns.back().Bits |= bit;
      }
    }
  }

  void Paint(int color, std::string& out) const {
    AddCommand(out, '#', color);
    const std::vector<TColumn>& columns = FColumns[color];
    size_t painted = 0;
    for (size_t i = 0; i < columns.size();) {
      const auto [x, bits] = columns[i];
      size_t length = 1;
      while (++i < columns.size() && columns[i].X == x + length && columns[i].Bits == bits) ++length;
      AddRun(out, '?', x - painted);
      AddRun(out, static_cast<char>('?' + bits), length);
      painted = x + length;
    }
  }

  size_t FWidth;
  std::vector<std::vector<TColumn>> FColumns;
  int FColorsLeft = 0;
};

}  // namespace

std::string TSixelBitmap::ToSixel() const {
  if (FPixels.empty()) return {};
  const TSixelPalette palette =
      PaletteMode == spmFixed ? BuildFixedPalette(FMaxColors) : BuildAdaptivePalette(*this, FMaxColors);
  const TIndexArray indices = MapPixels(*this, palette);

  std::string out = fmt::format("\033P0;1;0q\"1;1;{};{}", FWidth, FHeight);
  out.reserve(indices.size() / 2);
  for (size_t i = 0; const auto [r, g, b] : palette) {
    fmt::format_to(std::back_inserter(out), "#{};2;{};{};{}", i++, Percent(r), Percent(g), Percent(b));
  }

  TBandEncoder encoder(FWidth, palette.size());
  const size_t bandSize = BandHeight * FWidth;
  for (size_t start = 0; start < indices.size(); start += bandSize) {
    if (start > 0) out += '-';
    encoder.Encode(std::span(indices).subspan(start, std::min(bandSize, indices.size() - start)), out);
  }
  out += "\033\\";
  return out;
}

}  // namespace kiv
