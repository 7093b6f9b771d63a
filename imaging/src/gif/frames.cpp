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
    if (deflateInit2(&FStream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_RLE) != Z_OK)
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
      std::array<uint8_t, Piece> piece;
      FStream.next_out = piece.data();
      FStream.avail_out = Piece;
      result = deflate(&FStream, flush);
      if (result == Z_STREAM_ERROR) throw KivImageException("Cannot deflate a GIF frame");
      FDeflated.insert(FDeflated.end(), piece.data(), piece.data() + (Piece - FStream.avail_out));
    } while (FStream.avail_out == 0);
    return result;
  }

  z_stream FStream{};
  std::vector<uint8_t> FDeflated;
};

std::vector<uint8_t> Inflated(std::span<const uint8_t> deflated, size_t count) {
  std::vector<uint8_t> bytes(count);
  if (deflated.empty()) return bytes;
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw KivImageException("Cannot inflate a GIF frame");
  stream.next_in = deflated.data();
  stream.avail_in = static_cast<uInt>(deflated.size());
  int result = Z_OK;
  for (size_t done = 0; result == Z_OK && done < count;) {
    const size_t piece = std::min<size_t>(count - done, 1 << 30);
    stream.next_out = bytes.data() + done;
    stream.avail_out = static_cast<uInt>(piece);
    result = inflate(&stream, Z_NO_FLUSH);
    done += piece - stream.avail_out;
    if (result == Z_OK && stream.avail_out != 0 && stream.avail_in == 0) result = Z_DATA_ERROR;
  }
  const bool complete = result == Z_STREAM_END && stream.total_out == count;
  inflateEnd(&stream);
  if (!complete) throw KivImageException("Cannot inflate a GIF frame");
  return bytes;
}

// Deflates planes of bytes side by side, a row of each at a time.
class TPlaneDeflater {
 public:
  explicit TPlaneDeflater(size_t planes) : FDeflaters(planes), FRows(planes) {}

  // The row of each plane, to be filled before `AddRows`.
  std::vector<uint8_t>& Row(size_t plane, size_t width) {
    FRows[plane].resize(width);
    return FRows[plane];
  }

  void AddRows() {
    for (size_t plane = 0; plane < FRows.size(); ++plane) FDeflaters[plane].Add(FRows[plane]);
  }

  std::vector<std::vector<uint8_t>> Finish() {
    std::vector<std::vector<uint8_t>> planes;
    for (TDeflater& deflater : FDeflaters) planes.push_back(deflater.Finish());
    return planes;
  }

 private:
  std::vector<TDeflater> FDeflaters;
  std::vector<std::vector<uint8_t>> FRows;
};

// The bits of the pixels of a frame that are transparent, deflated, or nothing where none is.
class TTransparencyBits {
 public:
  // Adds `count` pixels that are all transparent, or all not.
  void Add(bool transparent, size_t count) {
    FAny |= transparent;
    for (; count > 0 && FCount % 8 != 0; --count) AddBit(transparent);
    for (; count >= 8; count -= 8, FCount += 8) FPiece.push_back(transparent ? 0xFF : 0);
    if (FPiece.size() >= 1 << 16) FDeflater.Add(std::exchange(FPiece, {}));
    for (; count > 0; --count) AddBit(transparent);
  }

  std::vector<uint8_t> Finish() {
    if (FCount % 8 != 0) Flush();
    FDeflater.Add(FPiece);
    std::vector<uint8_t> bits = FDeflater.Finish();
    return FAny ? std::move(bits) : std::vector<uint8_t>{};
  }

 private:
  void AddBit(bool transparent) {
    FByte |= static_cast<uint8_t>(transparent) << FCount % 8;
    if (++FCount % 8 == 0) Flush();
  }

  void Flush() { FPiece.push_back(std::exchange(FByte, 0)); }

  TDeflater FDeflater;
  std::vector<uint8_t> FPiece;
  uint8_t FByte = 0;
  size_t FCount = 0;
  bool FAny = false;
};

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
  TFrame frame{.Size = image.Size()};
  if (FHoldsColors || !TryIndex(image, frame)) {
    HoldColors();
    AddColors(image, frame);
  }
  FAnyTransparent |= !frame.Transparent.empty();
  FFrames.push_back(std::move(frame));
}

// Keeps the frame as indexes, unless its colours take the dictionary beyond its capacity.
bool TGIFFrameStore::TryIndex(const TKivCustomImage& image, TFrame& frame) {
  TPlaneDeflater planes(2);
  TTransparencyBits transparent;
  std::vector<TKivColor> buffer;
  for (int y = 0; y < image.Height(); ++y) {
    const std::span<const TKivColor> row = image.ColorRow(y, buffer);
    std::vector<uint8_t>& low = planes.Row(0, row.size());
    std::vector<uint8_t>& high = planes.Row(1, row.size());
    for (size_t x = 0; x < row.size();) {
      const TKivColor color = row[x];
      const size_t end =
          std::find_if(row.begin() + x, row.end(), [&](TKivColor c) { return c != color; }) - row.begin();
      const bool isTransparent = IsTransparent(color);
      const int index = isTransparent ? 0 : FColors.IndexOf(GIFColorOf(color));
      if (index < 0) return false;
      transparent.Add(isTransparent, end - x);
      std::fill(low.begin() + x, low.begin() + end, static_cast<uint8_t>(index));
      std::fill(high.begin() + x, high.begin() + end, static_cast<uint8_t>(index >> 8));
      x = end;
    }
    planes.AddRows();
  }
  frame.Planes = planes.Finish();
  if (FColors.Count() <= TGIFColorTable::Capacity) frame.Planes.pop_back();
  frame.Transparent = transparent.Finish();
  return true;
}

void TGIFFrameStore::AddColors(const TKivCustomImage& image, TFrame& frame) const {
  TPlaneDeflater planes(3);
  TTransparencyBits transparent;
  std::vector<TKivColor> buffer;
  for (int y = 0; y < image.Height(); ++y) {
    const std::span<const TKivColor> row = image.ColorRow(y, buffer);
    for (size_t plane = 0; plane < 3; ++plane) {
      std::vector<uint8_t>& bytes = planes.Row(plane, row.size());
      const int shift = 16 - 8 * static_cast<int>(plane);
      for (size_t x = 0; x < row.size(); ++x) bytes[x] = static_cast<uint8_t>(GIFColorOf(row[x]) >> shift);
    }
    for (const TKivColor color : row) transparent.Add(IsTransparent(color), 1);
    planes.AddRows();
  }
  frame.Planes = planes.Finish();
  frame.Transparent = transparent.Finish();
}

// The planes of a frame, inflated: the whole of one frame at a time.
TGIFFrameStore::TValues TGIFFrameStore::ValuesOf(const TFrame& frame) const {
  TValues values;
  for (size_t plane = 0; plane < frame.Planes.size(); ++plane) {
    values.Planes.push_back(Inflated(frame.Planes[plane], PixelCount(frame.Size)));
    values.Shifts.push_back(FHoldsColors ? 16 - 8 * static_cast<int>(plane) : 8 * static_cast<int>(plane));
  }
  return values;
}

uint32_t TGIFFrameStore::TValues::At(size_t i) const {
  uint32_t value = 0;
  for (size_t plane = 0; plane < Planes.size(); ++plane) value |= uint32_t{Planes[plane][i]} << Shifts[plane];
  return value;
}

// Turns the indexes of the frames kept so far into colours, one frame at a time.
void TGIFFrameStore::HoldColors() {
  if (FHoldsColors) return;
  for (TFrame& frame : FFrames) {
    const TValues indexes = ValuesOf(frame);
    TPlaneDeflater planes(3);
    for (size_t start = 0; start < PixelCount(frame.Size); start += frame.Size.Width) {
      for (size_t plane = 0; plane < 3; ++plane) {
        std::vector<uint8_t>& bytes = planes.Row(plane, frame.Size.Width);
        const int shift = 16 - 8 * static_cast<int>(plane);
        for (size_t x = 0; x < bytes.size(); ++x)
          bytes[x] = static_cast<uint8_t>(FColors.GetColor(indexes.At(start + x)) >> shift);
      }
      planes.AddRows();
    }
    frame.Planes = planes.Finish();
  }
  FHoldsColors = true;
}

TGIFColorTable TGIFFrameStore::BuildTable() {
  const int limit = LimitBeside(FAnyTransparent);
  TGIFColorTable table;
  FTableHoldsColors = !FHoldsColors && FColors.Count() <= static_cast<size_t>(limit);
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
  const size_t count = PixelCount(frame.Size);
  const TValues values = ValuesOf(frame);
  const std::vector<uint8_t> transparent =
      frame.Transparent.empty() ? std::vector<uint8_t>{} : Inflated(frame.Transparent, (count + 7) / 8);
  const auto transparentIndex = static_cast<uint8_t>(table.TransparentIndex());
  for (size_t i = 0; i < count; ++i) {
    if (TestBit(transparent, i)) {
      coder.Add(transparentIndex);
    } else if (FTableHoldsColors) {
      coder.Add(static_cast<uint8_t>(values.At(i)));
    } else {
      coder.Add(
          static_cast<uint8_t>(table.Nearest(FHoldsColors ? values.At(i) : FColors.GetColor(values.At(i)))));
    }
  }
}

}  // namespace kiv
