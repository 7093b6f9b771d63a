// Windows bitmaps. Including this header registers the reader for "bmp".

#pragma once

#include <cstdint>

#include <kiv/image/codec.h>

namespace kiv {

inline constexpr uint32_t BMPFileHeaderSize = 14;
inline constexpr uint32_t BMPInfoHeaderSize = 40;  // The least; later versions are longer.

enum TBMPCompression : uint32_t { bmpNone, bmpRLE8, bmpRLE4, bmpBitFields };

// The bytes of a row of pixels, which is padded to a multiple of four.
constexpr int64_t BMPStride(int64_t width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

// Reads 1 to 32 bits to a pixel, plain, with bit fields or run-length encoded. The fourth byte of plain
// 32-bit pixels is alpha, unless it is 0 in all of them. Pixels that runs leave out are transparent.
class TKivReaderBMP : public TKivCustomImageReader {
 public:
  TKivReaderBMP() : TKivCustomImageReader("Not a BMP image") {}

  static TKivImageSize InternalSize(TStream& stream);

 protected:
  bool InternalCheck(TStream& stream) override;
  void InternalRead(TStream& stream, TKivCustomImage& image) override;
};

bool RegisterBMP();
inline const bool BMPRegistered = RegisterBMP();

}  // namespace kiv
