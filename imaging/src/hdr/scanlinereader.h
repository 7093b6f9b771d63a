#pragma once

#include <vector>

#include <kiv/core/stream.h>
#include <kiv/imaging/hdrshared.h>

namespace kiv::hdr {

// Decodes scanlines from a stream, which it borrows and reads ahead in. Raises KivImageException.
class TScanlineReader {
 public:
  // Refuses at once a stream that is too short for `count` scanlines, however well they are compressed.
  TScanlineReader(TStream& stream, int count, size_t length);

  // Valid until the next call.
  std::span<const TRGBE> ReadScanline();

  // Moves the stream back to the end of the last scanline.
  void Finish();

 private:
  uint8_t NextByte();
  TRGBE NextPixel() { return {NextByte(), NextByte(), NextByte(), NextByte()}; }
  void ReadComponent(int component);
  void ReadFlat(TRGBE first);

  TStream& FStream;
  size_t FLength;
  std::vector<TRGBE> FPixels;
  TBytes FBuffer;
  size_t FPosition = 0;
};

}  // namespace kiv::hdr
