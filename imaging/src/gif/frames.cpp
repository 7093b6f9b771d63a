#include "gif/frames.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>
#include <ranges>

namespace kiv {
namespace {

constexpr int LimitBeside(bool needsTransparent) {
  return TGIFColorTable::Capacity - (needsTransparent ? 1 : 0);
}

TGIFColorTable QuantizedTable(const TKivMedianCutQuantizer& quantizer, int limit) {
  TGIFColorTable table;
  for (const TKivColor color : quantizer.Palette(limit)) table.Add(GIFColorOf(color), limit);
  return table;
}

bool TestBit(const std::vector<uint8_t>& bits, size_t i) {
  return !bits.empty() && (bits[i / 8] >> i % 8 & 1);
}

size_t PixelCount(TKivImageSize size) { return static_cast<size_t>(size.Width) * size.Height; }

// Whether `test` holds for a pixel of the image, in whatever format it keeps them.
template <class TTest>
bool AnyPixel(const TKivCustomImage& image, const TTest& test) {
  std::vector<TKivColor> buffer;
  for (int y = 0; y < image.Height(); ++y) {
    if (std::ranges::any_of(image.ColorRow(y, buffer), test)) return true;
  }
  return false;
}

// Calls `action` with the index and colour of each pixel, row after row.
template <class TAction>
void ForEachPixel(const TKivCustomImage& image, const TAction& action) {
  std::vector<TKivColor> buffer;
  size_t i = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (const TKivColor color : image.ColorRow(y, buffer)) action(i++, color);
  }
}

// Deflates bytes that come a piece at a time into one zlib stream.
class TDeflater {
 public:
  TDeflater() {
    if (deflateInit2(&FStream, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
      throw KivImageException("Cannot start deflating a GIF frame");
  }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;
  ~TDeflater() { deflateEnd(&FStream); }

  void Add(std::span<const uint8_t> bytes) { Deflate(bytes, Z_NO_FLUSH); }

  std::vector<uint8_t> Finish() {
    if (Deflate({}, Z_FINISH) != Z_STREAM_END) throw KivImageException("Cannot deflate a GIF frame");
    FDeflated.shrink_to_fit();
    return std::move(FDeflated);
  }

 private:
  static constexpr size_t Piece = 1 << 16;

  int Deflate(std::span<const uint8_t> bytes, int flush) {
    FStream.next_in = bytes.data();
    FStream.avail_in = static_cast<uInt>(bytes.size());
    int result = Z_OK;
    do {
      const size_t used = FDeflated.size();
      FDeflated.resize(used + Piece);
      FStream.next_out = FDeflated.data() + used;
      FStream.avail_out = Piece;
      result = deflate(&FStream, flush);
      FDeflated.resize(used + Piece - FStream.avail_out);
      if (result == Z_STREAM_ERROR) throw KivImageException("Cannot deflate a GIF frame");
    } while (FStream.avail_out == 0);
    return result;
  }

  z_stream FStream{};
  std::vector<uint8_t> FDeflated;
};

// Colours beyond 65536 are kept deflated, as planes of red, green and blue: a flat area is then a run of
// bytes, which deflate's fastest strategy, runs alone, finds. `colorOf` is called for each pixel in turn.
template <class TColorOf>
std::vector<uint8_t> DeflatedPlanes(size_t count, const TColorOf& colorOf) {
  TDeflater deflater;
  std::array<uint8_t, 1 << 16> piece;
  for (const int shift : {16, 8, 0}) {
    for (size_t start = 0; start < count; start += piece.size()) {
      const size_t size = std::min(piece.size(), count - start);
      for (size_t i = 0; i < size; ++i) piece[i] = static_cast<uint8_t>(colorOf(start + i) >> shift);
      deflater.Add({piece.data(), size});
    }
  }
  return deflater.Finish();
}

std::vector<uint8_t> InflatedPlanes(std::span<const uint8_t> deflated, size_t count) {
  std::vector<uint8_t> planes(3 * count);
  uLongf size = planes.size();
  if (uncompress(planes.data(), &size, deflated.data(), deflated.size()) != Z_OK || size != planes.size())
    throw KivImageException("Cannot inflate a GIF frame");
  return planes;
}

uint32_t ColorOfPlanes(std::span<const uint8_t> planes, size_t i) {
  const size_t count = planes.size() / 3;
  return uint32_t{planes[i]} << 16 | uint32_t{planes[count + i]} << 8 | planes[2 * count + i];
}

}  // namespace

TGIFColorTable TGIFImages::BuildTable() {
  const auto anyPixel = [&](const auto& test) {
    return std::ranges::any_of(FImages, [&](const TKivCustomImage* image) { return AnyPixel(*image, test); });
  };
  const bool needsTransparent = FUseTransparency && anyPixel(IsGIFTransparent);
  const int limit = LimitBeside(needsTransparent);
  TGIFColorTable table;
  const auto doesNotFit = [&](TKivColor color) {
    return !(needsTransparent && IsGIFTransparent(color)) && table.Add(GIFColorOf(color), limit) < 0;
  };
  if (anyPixel(doesNotFit)) {
    TKivMedianCutQuantizer quantizer;
    for (const TKivCustomImage* image : FImages) quantizer.Add(*image);
    table = QuantizedTable(quantizer, limit);
  }
  if (needsTransparent) table.AddTransparent();
  return table;
}

void TGIFImages::WriteIndexes(size_t frame, TGIFColorTable& table, TGIFLZWWriter& coder) const {
  const int transparent = table.TransparentIndex();
  ForEachPixel(*FImages[frame], [&](size_t, TKivColor color) {
    coder.Add(static_cast<uint8_t>(
        transparent >= 0 && IsGIFTransparent(color) ? transparent : table.Nearest(GIFColorOf(color))));
  });
}

int TGIFColorDictionary::IndexOf(uint32_t color) {
  if (color == FLastColor && FLastIndex >= 0) return FLastIndex;
  size_t slot = (color * 0x9E3779B1u >> 15) & (FSlots.size() - 1);
  while (FSlots[slot] >= 0 && FColors[FSlots[slot]] != color) slot = (slot + 1) & (FSlots.size() - 1);
  if (FSlots[slot] < 0) {
    if (FColors.size() == Capacity) return -1;
    FSlots[slot] = static_cast<int32_t>(FColors.size());
    FColors.push_back(color);
  }
  FLastColor = color;
  return FLastIndex = FSlots[slot];
}

// Transparent pixels take no colour of their own; so the frames need the same entries with a transparent one
// as without, and whether there is one is known only at the end.
void TGIFFrameStore::Add(const TKivCustomImage& image) {
  FQuantizer.Add(image);
  TFrame& frame = FFrames.emplace_back();
  frame.Size = image.Size();
  const size_t count = PixelCount(frame.Size);
  if (AnyPixel(image, [&](TKivColor color) { return IsTransparent(color); })) {
    FAnyTransparent = true;
    frame.Transparent.resize((count + 7) / 8);
    ForEachPixel(
        image, [&](size_t i, TKivColor color) { frame.Transparent[i / 8] |= IsTransparent(color) << i % 8; });
  }

  std::vector<uint32_t> values;
  if (FPixelBytes < 3 && TryIndex(image, values)) {
    Widen(FColors.Count() <= TGIFColorTable::Capacity ? 1 : 2);
    frame.Pixels.resize(FPixelBytes * values.size());
    for (size_t i = 0; i < values.size(); ++i) Store(values[i], FPixelBytes, &frame.Pixels[FPixelBytes * i]);
  } else {
    values = {};
    Widen(3);
    std::vector<TKivColor> buffer;
    std::span<const TKivColor> row;
    frame.Pixels = DeflatedPlanes(count, [&](size_t i) {
      const size_t x = i % frame.Size.Width;
      if (x == 0) row = image.ColorRow(static_cast<int>(i / frame.Size.Width), buffer);
      return GIFColorOf(row[x]);
    });
  }
}

bool TGIFFrameStore::TryIndex(const TKivCustomImage& image, std::vector<uint32_t>& indexes) {
  indexes.assign(PixelCount(image.Size()), 0);
  std::vector<TKivColor> buffer;
  for (int y = 0; y < image.Height(); ++y) {
    const std::span<const TKivColor> row = image.ColorRow(y, buffer);
    uint32_t* out = indexes.data() + static_cast<size_t>(y) * row.size();
    for (const TKivColor color : row) {
      const int index = IsTransparent(color) ? 0 : FColors.IndexOf(GIFColorOf(color));
      if (index < 0) return false;
      *out++ = static_cast<uint32_t>(index);
    }
  }
  return true;
}

void TGIFFrameStore::Store(uint32_t value, size_t pixelBytes, uint8_t* out) {
  for (size_t byte = 0; byte < pixelBytes; ++byte) out[byte] = static_cast<uint8_t>(value >> 8 * byte);
}

uint32_t TGIFFrameStore::ValueAt(std::span<const uint8_t> pixels, size_t i) const {
  uint32_t value = 0;
  for (size_t byte = 0; byte < FPixelBytes; ++byte)
    value |= uint32_t{pixels[FPixelBytes * i + byte]} << 8 * byte;
  return value;
}

uint32_t TGIFFrameStore::ColorAt(std::span<const uint8_t> pixels, size_t i) const {
  return FPixelBytes == 3 ? ColorOfPlanes(pixels, i) : FColors.GetColor(ValueAt(pixels, i));
}

// Gives the frames stored so far `pixelBytes` a pixel, if that is more than they have.
void TGIFFrameStore::Widen(size_t pixelBytes) {
  if (pixelBytes <= FPixelBytes) return;
  for (TFrame& frame : FFrames) {
    const size_t count = frame.Pixels.size() / FPixelBytes;
    if (pixelBytes == 3) {
      frame.Pixels = DeflatedPlanes(count, [&](size_t i) { return ColorAt(frame.Pixels, i); });
      continue;
    }
    std::vector<uint8_t> wide(pixelBytes * count);
    for (size_t i = 0; i < count; ++i) Store(ValueAt(frame.Pixels, i), pixelBytes, &wide[pixelBytes * i]);
    frame.Pixels = std::move(wide);
  }
  FPixelBytes = pixelBytes;
}

TGIFColorTable TGIFFrameStore::BuildTable() {
  const int limit = LimitBeside(FAnyTransparent);
  TGIFColorTable table;
  FTableHoldsColors = FPixelBytes < 3 && FColors.Count() <= static_cast<size_t>(limit);
  if (FTableHoldsColors) {
    for (size_t i = 0; i < FColors.Count(); ++i) table.Add(FColors.GetColor(i), limit);
  } else {
    table = QuantizedTable(FQuantizer, limit);
  }
  if (FAnyTransparent) table.AddTransparent();
  return table;
}

void TGIFFrameStore::WriteIndexes(size_t index, TGIFColorTable& table, TGIFLZWWriter& coder) const {
  const TFrame& frame = FFrames[index];
  std::vector<uint8_t> inflated;
  std::span<const uint8_t> pixels = frame.Pixels;
  if (FPixelBytes == 3) pixels = inflated = InflatedPlanes(frame.Pixels, PixelCount(frame.Size));
  const size_t count = PixelCount(frame.Size);
  const auto transparent = static_cast<uint8_t>(table.TransparentIndex());
  for (size_t i = 0; i < count; ++i) {
    if (TestBit(frame.Transparent, i)) {
      coder.Add(transparent);
    } else if (FTableHoldsColors) {
      coder.Add(static_cast<uint8_t>(ValueAt(pixels, i)));
    } else {
      coder.Add(static_cast<uint8_t>(table.Nearest(ColorAt(pixels, i))));
    }
  }
}

}  // namespace kiv
