/*
 * Shared helpers of the imaging tests: they build byte strings and small pictures, pass frame
 * lists through readers and writers in memory, and fetch what Pillow decodes as an independent
 * reference. Files travel as strings, so most tests can compare or patch them without touching the
 * disk.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <kiv/core/files.h>
#include <kiv/core/format.h>
#include <kiv/imaging/all.h>
#include <kiv/test/images.h>

namespace kiv::test {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Little-endian numbers of `size` bytes each.
inline std::string LE(int size, std::initializer_list<int64_t> values) {
  std::string bytes;
  for (const int64_t value : values) {
    // The cast keeps the low 8 bits, so negative values come out in two's complement; `size` may
    // be at most 8, or the shift passes the 64 bits.
    for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> 8 * i);
  }
  return bytes;
}

inline std::string BE(int size, std::initializer_list<int64_t> values) {
  std::string bytes;
  for (const int64_t value : values) {
    for (int i = size; i-- > 0;) bytes += static_cast<char>(value >> 8 * i);
  }
  return bytes;
}

// Values above 255 wrap: 300 becomes 44.
inline std::string Bytes(std::initializer_list<int64_t> values) { return LE(1, values); }

inline TBytes ExifWithOrientation(int orientation) {
  // A little-endian TIFF header whose directory at offset 8 has one entry: tag 274 (orientation),
  // type 3 (16-bit), count 1. The 32-bit fields are written as two halves, the low one first.
  return ToBytes("II" + LE(2, {42, 8, 0, 1, 274, 3, 1, 0, orientation, 0, 0, 0}));
}

inline TKivMemoryImage Filled(int width, int height, TKivColor color) {
  TKivMemoryImage image(width, height);
  image.Fill(color);
  return image;
}

inline void AddFrame(TKivImageList& list, TKivMemoryImage image, TKivFrameInfo info = {}) {
  list.Add(std::make_unique<TKivMemoryImage>(std::move(image)), std::move(info));
}

// The rvalue reference lets a test pass a temporary; a named reader needs std::move, but nothing
// is moved out of it here.
inline TKivImageList ReadFrames(std::string_view file, TKivCustomImageReader&& reader) {
  TViewStream stream(file);
  TKivImageList list;
  list.LoadFromStream(stream, reader);
  return list;
}

inline std::string WriteFrames(const TKivImageList& list, TKivCustomImageWriter&& writer) {
  TStringStream stream;
  list.SaveToStream(stream, writer);
  return stream.Text();
}

// The error with which a reader refuses a file, having given the image no size.
inline std::string Refusal(std::string_view file, TKivCustomImageReader&& reader) {
  TViewStream stream(file);
  TKivMemoryImage image;
  const std::string error = ErrorOf([&] { reader.ImageRead(stream, image); });
  // Fails also when the reader accepts the file, as the image then has a size and the error is
  // empty.
  EXPECT_TRUE(image.IsEmpty()) << error;
  return error;
}

// The frames that Pillow sees in a file, with 8 bits to a channel.
inline std::vector<TKivMemoryImage> PillowFrames(std::string_view file) {
  const std::string output = OutputOf({Python, "-c", R"(
import io, struct, sys
from PIL import Image, ImageSequence
for frame in ImageSequence.Iterator(Image.open(io.BytesIO(sys.stdin.buffer.read()))):
    sys.stdout.buffer.write(struct.pack('<ii', *frame.size) + frame.convert('RGBA').tobytes())
)"},
                                      file);
  std::vector<TKivMemoryImage> frames;
  // Each frame is its width and height as 32-bit numbers, then 4 bytes a pixel: 2 by 1 pixels take
  // 16 bytes.
  for (TViewStream stream(output); stream.Remaining() > 0;) {
    const TBytes size = stream.ReadBytes(8);
    TKivMemoryImage& frame = frames.emplace_back(LoadLE<int>(&size[0]), LoadLE<int>(&size[4]));
    // Red is the lowest byte of a little-endian pixel, and so the first in the stream.
    const TChannelMasks rgba{0xFF, 0xFF00, 0xFF0000, 0xFF000000};
    rgba.Unpack(stream.ReadBytes(4 * frame.Pixels().size()).data(), 4, frame.Pixels());
  }
  return frames;
}

}  // namespace kiv::test
