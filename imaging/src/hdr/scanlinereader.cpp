/*
 * Turns HDR pixel data into scanlines of RGBE pixels, pulling bytes through a read-ahead buffer.
 * ReadScanline looks at the first four bytes of a line to tell whether it holds four separate
 * component streams packed in runs, or whole pixels with optional repeats. Both paths fill the
 * same pixel vector. Since the buffer runs ahead of the decoder, the stream's position is right
 * for another reader only after Finish.
 */
#include "hdr/scanlinereader.h"

#include <kiv/image/image.h>

#include "hdr/format.h"

namespace kiv::hdr {
namespace {

constexpr const char* UnexpectedEnd = "Unexpected end of HDR data";
constexpr size_t BufferSize = 16 * 1024;

bool IsRepeat(TRGBE pixel) { return pixel[0] == 1 && pixel[1] == 1 && pixel[2] == 1; }

}  // namespace

TScanlineReader::TScanlineReader(TStream& stream, int count, size_t length)
    : FStream(stream), FLength(length) {
  // A scanline takes at least one pixel of input, the one that ReadScanline reads first. Dividing
  // the remaining bytes avoids a product that could overflow.
  if (stream.Remaining() / std::ssize(TRGBE()) < count) throw KivImageException(UnexpectedEnd);
}

uint8_t TScanlineReader::NextByte() {
  if (FPosition == FBuffer.size()) {
    FBuffer.resize(BufferSize);
    // Shrinks the buffer to what was read, so that its size marks the end of the valid bytes.
    FBuffer.resize(FStream.Read(FBuffer));
    FPosition = 0;
    if (FBuffer.empty()) throw KivImageException(UnexpectedEnd);
  }
  return FBuffer[FPosition++];
}

void TScanlineReader::Finish() {
  FStream.SetPosition(FStream.Position() - static_cast<int64_t>(FBuffer.size() - FPosition));
}

std::span<const TRGBE> TScanlineReader::ReadScanline() {
  const TRGBE first = NextPixel();
  // The third byte is the high byte of the length, so this form reaches 32767 pixels at most.
  if (MayHaveRuns(FLength) && first[0] == RunsMarker && first[1] == RunsMarker && first[2] < 0x80) {
    if (LoadBE<uint16_t>(&first[2]) != FLength) throw KivImageException("HDR scanline has the wrong length");
    FPixels.resize(FLength);
    for (int component = 0; component < 4; ++component) ReadComponent(component);
  } else {
    ReadFlat(first);
  }
  return FPixels;
}

void TScanlineReader::ReadComponent(int component) {
  for (size_t x = 0; x < FLength;) {
    const size_t count = NextByte();
    if (count > MaxLiterals) {
      const size_t end = x + count - MaxLiterals;
      if (end > FLength) throw KivImageException("HDR run passes the end of the scanline");
      for (const uint8_t value = NextByte(); x < end; ++x) FPixels[x][component] = value;
    } else {
      const size_t end = x + count;
      // A count of 0 would leave x where it is and the loop would make no progress.
      if (count == 0 || end > FLength) throw KivImageException("Invalid HDR run length");
      for (; x < end; ++x) FPixels[x][component] = NextByte();
    }
  }
}

// Repeats that follow each other are the bytes of one count, lowest first.
void TScanlineReader::ReadFlat(TRGBE first) {
  FPixels.clear();
  int shift = 0;
  for (TRGBE pixel = first;; pixel = NextPixel()) {
    if (IsRepeat(pixel)) {
      if (FPixels.empty() || shift > 24) throw KivImageException("Invalid HDR repeat");
      // Repeats of 44 and then 1 add 44 + (1 << 8) = 300 pixels.
      const uint64_t end = FPixels.size() + (uint64_t{pixel[3]} << shift);
      if (end > FLength) throw KivImageException("HDR repeat passes the end of the scanline");
      FPixels.resize(end, FPixels.back());
      shift += 8;
    } else {
      FPixels.push_back(pixel);
      shift = 0;
    }
    if (FPixels.size() == FLength) return;
  }
}

}  // namespace kiv::hdr
