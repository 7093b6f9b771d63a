// A bitmap file is a 14-byte header that says where the pixels start, an information header, channel masks or
// a palette, and the rows, bottom first unless the height is negative.

#include <kiv/image/bmp.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include <kiv/core/arithmetic.h>
#include <kiv/core/format.h>
#include <kiv/image/handlers.h>

namespace kiv {
namespace {

using TPalette = std::array<TKivColor, 256>;

// TryReadHeader fills this without judging the size or the depth; Validate does that. Width and
// Height have 64 bits so that their product cannot overflow, and TopDown keeps the sign that
// Height loses.
struct THeader {
  uint32_t PixelOffset;
  uint32_t InfoSize;
  int64_t Width;
  int64_t Height;
  bool TopDown;
  int Bits;
  uint32_t Compression;
  uint32_t ColorsUsed;
  TKivResolution Resolution;

  bool HasRuns() const { return Compression == bmpRLE8 || Compression == bmpRLE4; }
  int64_t Stride() const { return BMPStride(Width, Bits); }
  // Turns a row's place in the file into its row in the image: at a height of 3, stored row 0 is
  // image row 2 in a bottom-up file and row 0 in a top-down one.
  int RowOf(int64_t stored) const { return static_cast<int>(TopDown ? stored : Height - 1 - stored); }
};

// Returns false when the stream is too short, does not begin with BM or declares too small an
// information header. On success the stream stands just past the fixed part of that header, where
// ReadMasks goes on.
bool TryReadHeader(TStream& stream, THeader& header) {
  std::array<uint8_t, BMPFileHeaderSize + BMPInfoHeaderSize> bytes;
  if (stream.ReadUpTo(bytes) < bytes.size() || !AsText(bytes).starts_with("BM")) return false;
  const uint8_t* info = &bytes[BMPFileHeaderSize];
  // Widened before the sign is dropped, because -2147483648 has no positive counterpart in 32
  // bits.
  const int64_t height = LoadLE<int32_t>(info + 8);
  // The file counts pixels per metre, so a stored 2835 becomes 28.35 per centimetre.
  header = {.PixelOffset = LoadLE<uint32_t>(&bytes[10]),
            .InfoSize = LoadLE<uint32_t>(info),
            .Width = LoadLE<int32_t>(info + 4),
            .Height = std::abs(height),
            .TopDown = height < 0,
            .Bits = LoadLE<uint16_t>(info + 14),
            .Compression = LoadLE<uint32_t>(info + 16),
            .ColorsUsed = LoadLE<uint32_t>(info + 32),
            .Resolution = {ruPixelsPerCentimeter, LoadLE<uint32_t>(info + 24) / 100.0,
                           LoadLE<uint32_t>(info + 28) / 100.0}};
  return header.InfoSize >= BMPInfoHeaderSize;
}

bool IsSupported(uint32_t compression, int bits) {
  switch (compression) {
    case bmpNone:
      // This lets through 1, 2, 4, 8, 16, 24 and 32 bits; a depth of 0 fails because it has no bit
      // set.
      return bits == 24 || (bits <= 32 && std::has_single_bit(static_cast<unsigned>(bits)));
    case bmpRLE8:
      return bits == 8;
    case bmpRLE4:
      return bits == 4;
    case bmpBitFields:
      return bits == 16 || bits == 24 || bits == 32;
    default:
      return false;
  }
}

// Has to run before the header is put to use: ReadPalette shifts by the depth, and the row loops
// and RowOf count on a positive height.
void Validate(const THeader& header) {
  if (header.Width < 1 || header.Height < 1) {
    throw KivImageException(Format("Invalid BMP size: %dx%d", header.Width, header.Height));
  }
  if (!IsSupported(header.Compression, header.Bits)) {
    throw KivImageException(
        Format("Unsupported BMP format: %d bits with compression %u", header.Bits, header.Compression));
  }
}

// The masks follow the first 40 bytes of the information header, as a part of it or not.
TChannelMasks ReadMasks(TStream& stream, const THeader& header) {
  if (header.Compression != bmpBitFields) {
    // Without masks in the file, a 16-bit pixel has five bits to a channel and its top bit is
    // ignored.
    if (header.Bits == 16) return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0xFF00, 0xFF, header.Bits == 32 ? 0xFF000000 : 0};
  }
  std::array<uint8_t, 16> bytes{};
  // The alpha mask is read when the header is long enough to contain it, from 56 bytes on. A
  // 40-byte header is followed by three masks, and the alpha mask stays zero.
  stream.ReadBuffer(std::span(bytes).first(header.InfoSize >= BMPInfoHeaderSize + 16 ? 16 : 12));
  return {LoadLE<uint32_t>(&bytes[0]), LoadLE<uint32_t>(&bytes[4]), LoadLE<uint32_t>(&bytes[8]),
          LoadLE<uint32_t>(&bytes[12])};
}

TPalette ReadPalette(TStream& stream, const THeader& header) {
  // The depth caps the count: at 4 bits, 300 declared colours read as 16 entries, and a declared 0
  // also means 16.
  const uint32_t most = 1u << header.Bits;
  const uint32_t count = header.ColorsUsed == 0 ? most : std::min(header.ColorsUsed, most);
  const TBytes bytes = stream.ReadBytes(4 * count);
  TPalette palette;
  // Indexes beyond the entries read come out black. The 256 places cover whatever index 8 bits can
  // hold, so the drawing code needs no range check.
  palette.fill(colBlack);
  for (size_t i = 0; i < count; ++i)
    palette[i] = ColorFromBytes(bytes[4 * i + 2], bytes[4 * i + 1], bytes[4 * i]);
  return palette;
}

// The index of pixel `x` among packed ones, of which the first takes the highest bits.
int PackedIndex(const uint8_t* bytes, size_t x, int bits) {
  // At 4 bits, pixel 3 starts at bit 12, which is byte 1 with a shift of 0, the low half; pixel 2
  // starts at bit 8 and is shifted by 4, the high half.
  const size_t position = x * bits;
  return bytes[position / 8] >> (8 - bits - position % 8) & ((1 << bits) - 1);
}

template <class TUnpack>
void ReadRows(TStream& stream, const THeader& header, TKivCustomImage& image, const TUnpack& unpack) {
  // The stride includes the padding at the end of a row, so reading whole strides keeps the stream
  // in step with the rows.
  TBytes bytes(header.Stride());
  for (int64_t stored = 0; stored < header.Height; ++stored) {
    stream.ReadBuffer(bytes);
    unpack(bytes.data(), image.Row(header.RowOf(stored)));
  }
}

// The data is pairs of bytes: a count and the indexes to repeat, or 0 and an escape.
void ReadRuns(TStream& stream, const THeader& header, const TPalette& palette, TKivCustomImage& image) {
  // These escapes take the values 0, 1 and 2, so a run of literal indexes has at least 3 of them.
  enum : uint8_t { EndOfLine, EndOfImage, Move };
  int64_t x = 0;
  int64_t y = 0;
  std::array<uint8_t, 256> indexes;
  // Draws from the current place and drops what would pass the right edge. It does not go on to
  // the next row; the EndOfLine and Move escapes do that.
  const auto draw = [&](int count) {
    const std::span<TKivColor> row = image.Row(header.RowOf(y));
    for (int i = 0; i < count && x < header.Width; ++i)
      row[x++] = palette[PackedIndex(indexes.data(), i, header.Bits)];
  };

  for (std::array<uint8_t, 2> pair; y < header.Height;) {
    stream.ReadBuffer(pair);
    if (pair[0] != 0) {
      // At 4 bits the repeated byte holds two indexes that alternate: a count of 5 with 0x12 draws
      // 1, 2, 1, 2, 1. The fill is longer than needed then, but a count of 255 still fits.
      std::fill_n(indexes.begin(), pair[0], pair[1]);
      draw(pair[0]);
    } else if (pair[1] == EndOfLine) {
      x = 0;
      ++y;
    } else if (pair[1] == EndOfImage) {
      return;
    } else if (pair[1] == Move) {
      stream.ReadBuffer(pair);
      // The move is relative to the current place. If it leads below the last row, the loop ends
      // before anything is drawn there.
      x += pair[0];
      y += pair[1];
    } else {
      // Literal indexes are padded to an even number of bytes: 5 of them at 4 bits take 20 bits
      // and so 4 bytes. The most, 255 at 8 bits, take 256 bytes and just fill the array.
      stream.ReadBuffer(std::span(indexes).first((pair[1] * header.Bits + 15) / 16 * 2));
      draw(pair[1]);
    }
  }
}

void ReadIndexed(TStream& stream, const THeader& header, const TPalette& palette, TKivCustomImage& image) {
  if (header.HasRuns()) return ReadRuns(stream, header, palette, image);
  ReadRows(stream, header, image, [&](const uint8_t* bytes, std::span<TKivColor> row) {
    for (size_t x = 0; x < row.size(); ++x) row[x] = palette[PackedIndex(bytes, x, header.Bits)];
  });
}

void ReadDirect(TStream& stream, const THeader& header, const TChannelMasks& masks, TKivCustomImage& image) {
  ReadRows(stream, header, image, [&](const uint8_t* bytes, std::span<TKivColor> row) {
    masks.Unpack(bytes, header.Bits / 8, row);
  });

  // Programs that know nothing of alpha leave the fourth byte at zero.
  const auto isTransparent = [](TKivColor color) { return color.Alpha == 0; };
  // One pixel with some alpha is enough to keep the alpha of the whole image as stored. Files with
  // bit fields are left alone, since they state their own alpha mask.
  if (header.Compression == bmpNone && std::ranges::all_of(image.Pixels(), isTransparent)) {
    for (TKivColor& color : image.Pixels()) color.Alpha = AlphaOpaque;
  }
}

// Goes to the pixels, if the stream can hold that many.
void GoToPixels(TStream& stream, int64_t start, const THeader& header) {
  // With an offset of zero the pixels are taken to start where the stream already stands, after
  // the palette.
  if (header.PixelOffset != 0) stream.SetPosition(start + header.PixelOffset);
  // Dividing avoids the product of stride and height, which can exceed 64 bits for the sizes that
  // a header can declare. The length of run data says nothing about the height, so there one pair
  // of bytes is enough.
  if (stream.Remaining() < 2 || (!header.HasRuns() && stream.Remaining() / header.Stride() < header.Height)) {
    throw EReadError(Format("The stream is too short for a BMP image of %dx%d", header.Width, header.Height));
  }
  if (header.Width * header.Height > MaxImagePixels) {
    throw KivImageException(Format("A BMP image of %dx%d is too large", header.Width, header.Height));
  }
}

}  // namespace

bool TKivReaderBMP::InternalCheck(TStream& stream) {
  THeader header{};
  return TryReadHeader(stream, header);
}

TKivImageSize TKivReaderBMP::InternalSize(TStream& stream) {
  THeader header{};
  if (!TryReadHeader(stream, header)) return {};
  // A header can declare a height of 2147483648, one more than an int holds; it is reported as
  // 2147483647.
  return {Saturate<int>(header.Width), Saturate<int>(header.Height)};
}

void TKivReaderBMP::InternalRead(TStream& stream, TKivCustomImage& image) {
  const int64_t start = stream.Position();
  THeader header{};
  // The result can be ignored because ImageRead has already put the same bytes through
  // InternalCheck and gone back to the start.
  TryReadHeader(stream, header);
  Validate(header);

  const TChannelMasks masks = ReadMasks(stream, header);
  // Skips what is left of a longer header without going back over masks that follow a short one:
  // after 40 bytes and three masks the stream is at 66, past the 54 where the header ends.
  stream.SetPosition(std::max(stream.Position(), start + BMPFileHeaderSize + header.InfoSize));
  const TPalette palette = header.Bits <= 8 ? ReadPalette(stream, header) : TPalette{};
  // Comes before the image is sized, so a short stream that declares a huge image fails before
  // memory is taken for it.
  GoToPixels(stream, start, header);
  if (header.HasRuns()) image.SetSize(0, 0);  // What runs leave out is then transparent, at no cost.
  SizeImage(image, static_cast<int>(header.Width), static_cast<int>(header.Height));
  image.SetUsePalette(header.Bits <= 8);
  image.Resolution = header.Resolution;
  if (header.Bits <= 8) {
    ReadIndexed(stream, header, palette, image);
  } else {
    ReadDirect(stream, header, masks, image);
  }
}

bool RegisterBMP() { return ImageHandlers().RegisterImageReader<TKivReaderBMP>("BMP Format", "bmp"); }

}  // namespace kiv
