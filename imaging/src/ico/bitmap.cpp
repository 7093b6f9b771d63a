/*
 * Converts between images and the bitmap entries of icons. Reading works out the layout from the
 * header, puts a file header before the data, lets the BMP reader decode the colours and then
 * takes transparency from the mask if the pixels have none of their own. Writing makes a 32-bit
 * entry with alpha and a mask that agrees with it. Both directions take their offsets from
 * TLayout, with colour rows first, mask rows after them, and the bottom row stored first.
 */
#include "ico/bitmap.h"

#include <algorithm>
#include <cstdlib>

#include <kiv/core/arithmetic.h>
#include <kiv/image/bmp.h>
#include <kiv/imaging/kivwriteico.h>
#include <kiv/imaging/limits.h>

namespace kiv {
namespace {

// The positions of fields in the information header.
enum TField : uint8_t {
  WidthField = 4,
  HeightField = 8,
  PlanesField = 12,
  BitsField = 14,
  CompressionField = 16,
  ImageSizeField = 20,
  ColorsUsedField = 32
};

// Height is that of the picture, half of what the header states.
struct TLayout {
  int Width;
  int Height;
  int Bits;
  uint32_t Compression;
  int64_t PixelOffset;

  // With 16x16 pixels of 32 bits and PixelOffset 40, a colour row takes 64 bytes and the mask
  // starts at 40 + 16 * 64 = 1064. A mask row is padded from 2 to 4 bytes, so that of the top row
  // lies at 1064 + 15 * 4 = 1124.
  int64_t MaskOffset() const { return PixelOffset + Height * BMPStride(Width, Bits); }
  int64_t MaskRowOffset(int y) const { return MaskOffset() + (Height - 1 - y) * BMPStride(Width, 1); }
  // Only rows of a fixed size let the mask's place be computed; the length of run-length data is
  // not known from the header.
  bool HasMask() const { return Compression == bmpNone || Compression == bmpBitFields; }
};

TLayout ReadLayout(TByteSpan data) {
  if (data.size() < BMPInfoHeaderSize) throw KivImageException("Icon bitmap entry too short");
  const auto headerSize = LoadLE<uint32_t>(data.data());
  if (headerSize < BMPInfoHeaderSize || headerSize > data.size())
    throw KivImageException("Invalid icon bitmap header");
  TIconEntry entry;
  ScanBMPEntry(data, entry);
  // Refused before any offset is computed from the sizes. A stated height of 1 has been halved to
  // 0 and fails here.
  if (std::min(entry.Width, entry.Height) < 1 || std::max(entry.Width, entry.Height) > MaxIcoBitmapSide) {
    throw KivImageException("Invalid icon bitmap dimensions");
  }

  TLayout layout{entry.Width, entry.Height, entry.BitsPerPixel, LoadLE<uint32_t>(&data[CompressionField]),
                 headerSize};
  if (layout.Bits <= 8) {
    const auto used = LoadLE<uint32_t>(&data[ColorsUsedField]);
    // A palette of four-byte colours precedes the rows. A count of 0 means a full one, so 4 bits
    // give 16 colours or 64 bytes; a count beyond what the bits can index is cut to that.
    layout.PixelOffset += 4 * (used == 0 ? 1u << layout.Bits : std::min(used, 1u << layout.Bits));
  }
  // Three colour masks of four bytes follow the plain header; longer headers contain them.
  if (layout.Compression == bmpBitFields && headerSize == BMPInfoHeaderSize) layout.PixelOffset += 12;
  return layout;
}

// The BMP reader sees to it that plain rows are there. Runs must at least end each row, or a header alone
// would have gigabytes made opaque.
void CheckRunsCoverRows(TByteSpan data, const TLayout& layout) {
  // An end-of-row mark takes two bytes, so 100 rows need at least 200 bytes after PixelOffset.
  if (!layout.HasMask() && std::ssize(data) < layout.PixelOffset + 2 * layout.Height) {
    throw EReadError("The icon bitmap is too short for its rows");
  }
}

TBytes AsBitmapFile(TByteSpan data, const TLayout& layout) {
  TBytes file = ToBytes("BM");
  AppendLE<uint32_t>(file, Saturate<uint32_t>(BMPFileHeaderSize + data.size()));
  AppendLE<uint32_t>(file, 0);
  AppendLE<uint32_t>(file, Saturate<uint32_t>(BMPFileHeaderSize + layout.PixelOffset));
  Append(file, data);
  // With the height of the entry, the BMP reader would take the mask for more colour rows.
  StoreLE<int32_t>(&file[BMPFileHeaderSize + HeightField], layout.Height);
  // The entry's figure may count the mask too, as that of EncodeBMP does, so the size is left
  // unstated.
  StoreLE<uint32_t>(&file[BMPFileHeaderSize + ImageSizeField], 0);
  return file;
}

// The colour rows have been read, so they lie within the data.
bool HasOwnAlpha(TByteSpan data, const TLayout& layout) {
  if (layout.Compression != bmpNone || layout.Bits != 32) return false;
  // The alpha is the last of each pixel's four bytes, and 32-bit rows have no padding, so steps of
  // 4 run across row ends. One byte other than zero makes the alpha count and the mask be ignored.
  for (int64_t alpha = layout.PixelOffset + 3; alpha < layout.MaskOffset(); alpha += 4) {
    if (data[alpha] != 0) return true;
  }
  return false;
}

void ApplyMask(TByteSpan data, const TLayout& layout, TKivCustomImage& image) {
  for (int y = 0; y < layout.Height; ++y) {
    const int64_t mask = layout.MaskRowOffset(y);
    // Rows whose mask is cut off become opaque. As the bottom row is stored first, these are the
    // upper ones.
    const bool hasMask = layout.HasMask() && mask + BMPStride(layout.Width, 1) <= std::ssize(data);
    const std::span<TKivColor> row = image.Row(y);
    for (int x = 0; x < layout.Width; ++x) {
      row[x].Alpha = AlphaOpaque;
      // The leftmost pixel has the highest bit: pixel 10 is bit 0x20 of byte 1. A hidden pixel
      // loses its colour as well.
      if (hasMask && data[mask + x / 8] & 0x80 >> x % 8) row[x] = colTransparent;
    }
  }
}

}  // namespace

void ScanBMPEntry(TByteSpan start, TIconEntry& entry) {
  entry.Width = LoadLE<int32_t>(&start[WidthField]);
  // Halving first keeps abs in range, since the lowest int has no positive counterpart.
  entry.Height = std::abs(LoadLE<int32_t>(&start[HeightField]) / 2);
  entry.BitsPerPixel = LoadLE<uint16_t>(&start[BitsField]);
}

void ReadBMPEntry(TByteSpan data, TKivCustomImage& image, int64_t maxPixels) {
  const TLayout layout = ReadLayout(data);
  CheckRunsCoverRows(data, layout);
  TMemoryStream file(AsBitmapFile(data, layout));
  TKivReaderBMP reader;
  reader.MaxPixels = maxPixels;
  reader.ImageRead(file, image);
  image.SetUsePalette(false);
  // Runs draw opaque colours and leave the rest transparent, as in a bitmap file; the pages that they do not
  // touch stay untouched. Only rows have a mask.
  if (layout.HasMask() && !HasOwnAlpha(data, layout)) ApplyMask(data, layout, image);
}

TBytes TKivWriterICO::EncodeBMP(const TKivCustomImage& image) {
  const TLayout layout{image.Width(), image.Height(), 32, bmpNone, BMPInfoHeaderSize};
  // Relies on a zeroed buffer: mask bits are only ever set, and the compression field is not
  // stored at all.
  TBytes data(layout.MaskOffset() + layout.Height * BMPStride(layout.Width, 1));
  StoreLE<uint32_t>(&data[0], BMPInfoHeaderSize);
  StoreLE<int32_t>(&data[WidthField], layout.Width);
  StoreLE<int32_t>(&data[HeightField], 2 * layout.Height);
  StoreLE<uint16_t>(&data[PlanesField], 1);
  StoreLE<uint16_t>(&data[BitsField], 32);
  StoreLE<uint32_t>(&data[ImageSizeField], Saturate<uint32_t>(data.size() - BMPInfoHeaderSize));

  uint8_t* out = data.data() + BMPInfoHeaderSize;
  std::vector<TKivColor> buffer;
  // Going from the bottom row up lets `out` run straight through the colour rows.
  for (int y = layout.Height - 1; y >= 0; --y) {
    const std::span<const TKivColor> row = image.ColorRow(y, buffer);
    for (int x = 0; x < layout.Width; ++x) {
      const TKivColor color = row[x];
      for (const uint16_t channel : {color.Blue, color.Green, color.Red, color.Alpha})
        *out++ = NarrowChannel(channel);
      // Tests the narrowed alpha, so the mask hides exactly the pixels whose stored alpha is 0.
      if (NarrowChannel(color.Alpha) == 0) data[layout.MaskRowOffset(y) + x / 8] |= 0x80 >> x % 8;
    }
  }
  return data;
}

}  // namespace kiv
