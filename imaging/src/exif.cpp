// A TIFF structure starts with "II" or "MM" for its byte order, the number 42 and the offset of its first
// directory: a count, then entries of a tag, a type, a count and a value.

#include <kiv/imaging/kivimgexif.h>

#include <cstring>

namespace kiv {
namespace {

constexpr uint16_t OrientationTag = 274;
constexpr uint16_t ShortType = 3;
constexpr size_t EntrySize = 12;

// What makes a stored image upright: its axes are swapped first, and the result is mirrored.
struct TCorrection {
  bool SwapAxes;
  bool MirrorX;
  bool MirrorY;
};

// For the orientations from 2 on.
constexpr TCorrection Corrections[] = {{false, true, false}, {false, true, true}, {false, false, true},
                                       {true, false, false}, {true, true, false}, {true, true, true},
                                       {true, false, true}};

}  // namespace

TByteSpan ExifWithoutHeader(TByteSpan data) {
  return AsText(data).starts_with(ExifMarkerHeader) ? data.subspan(ExifMarkerHeader.size()) : data;
}

// Checks no range: the caller must know that two bytes exist at the offset.
uint16_t ExifRead16(TByteSpan data, size_t offset, bool bigEndian) {
  return bigEndian ? LoadBE<uint16_t>(&data[offset]) : LoadLE<uint16_t>(&data[offset]);
}

uint32_t ExifRead32(TByteSpan data, size_t offset, bool bigEndian) {
  return bigEndian ? LoadBE<uint32_t>(&data[offset]) : LoadLE<uint32_t>(&data[offset]);
}

void ExifWrite16(std::span<uint8_t> data, size_t offset, bool bigEndian, uint16_t value) {
  (bigEndian ? StoreBE<uint16_t> : StoreLE<uint16_t>)(&data[offset], value);
}

// Gives the offset of the orientation's value, or -1, and leaves the byte order in bigEndian for
// whoever reads or writes there. Offsets count from the byte-order mark, so the data must start
// with it.
int64_t FindOrientation(TByteSpan data, bool& bigEndian) {
  bigEndian = AsText(data).starts_with("MM");
  if (data.size() < 8 || !(bigEndian || AsText(data).starts_with("II"))) return -1;
  if (ExifRead16(data, 2, bigEndian) != 42) return -1;
  // Held in 64 bits, so that adding 2 to an offset of 0xFFFFFFFF does not wrap round to 1 and pass
  // the check.
  const uint64_t directory = ExifRead32(data, 4, bigEndian);
  if (directory + 2 > data.size()) return -1;

  size_t entry = directory + 2;
  // Stops at the declared count or before an entry that does not fit whole, whichever comes first.
  // With the directory at 8, the first entry is at 10 and its value at 18.
  for (int left = ExifRead16(data, directory, bigEndian); left > 0 && entry + EntrySize <= data.size();
       --left) {
    // A single SHORT lies in the entry itself, in the first two bytes of the value field, for both
    // byte orders. Entries of another type or count are passed over.
    if (ExifRead16(data, entry, bigEndian) == OrientationTag &&
        ExifRead16(data, entry + 2, bigEndian) == ShortType && ExifRead32(data, entry + 4, bigEndian) == 1) {
      return static_cast<int64_t>(entry + 8);
    }
    entry += EntrySize;
  }
  return -1;
}

int ExifOrientation(TByteSpan data) {
  bool bigEndian = false;
  const int64_t position = FindOrientation(data, bigEndian);
  const int value = position < 0 ? 0 : ExifRead16(data, position, bigEndian);
  // 0 stands for no orientation, and values above 8 count as none.
  return value <= 8 ? value : 0;
}

bool ExifSetOrientation(std::span<uint8_t> data, uint16_t value) {
  bool bigEndian = false;
  const int64_t position = FindOrientation(data, bigEndian);
  if (position >= 0) ExifWrite16(data, position, bigEndian, value);
  return position >= 0;
}

namespace {

// Moves whole pixels of `PixelSize` bytes, in any format.
template <size_t PixelSize>
void Reorient(TKivCustomImage& image, const TCorrection& correction) {
  // The copy is needed because the pixels go back into the same image in another order.
  const TBytes stored(image.Bytes().begin(), image.Bytes().end());
  // The stride and steps describe the stored pixels, so they are taken before SetSize swaps the
  // sides. For 3 by 2 pixels with swapped axes xStep is 3 and yStep is 1, and pixel (1, 2) comes
  // from 1 * 3 + 2 * 1 = 5, the last one stored.
  const size_t stride = image.Width();
  const size_t xStep = correction.SwapAxes ? stride : 1;
  const size_t yStep = correction.SwapAxes ? 1 : stride;

  if (correction.SwapAxes) image.SetSize(image.Height(), image.Width(), image.PixelFormat());
  const size_t width = image.Width();
  for (int y = 0; y < image.Height(); ++y) {
    uint8_t* row = image.ByteRow(correction.MirrorY ? image.Height() - 1 - y : y).data();
    for (size_t x = 0; x < width; ++x) {
      std::memcpy(row + PixelSize * (correction.MirrorX ? width - 1 - x : x),
                  &stored[PixelSize * (x * xStep + y * yStep)], PixelSize);
    }
  }
}

}  // namespace

void ExifApplyOrientation(TKivCustomImage& image, int orientation) {
  if (orientation < 2 || orientation > 8) return;
  // Orientation 6 takes entry 4: swapped axes, then mirrored in x, which makes a quarter turn
  // clockwise.
  const TCorrection& correction = Corrections[orientation - 2];
  image.SetUsePalette(false);
  switch (image.PixelFormat()) {
    case pfColor16:
      return Reorient<BytesPerPixel(pfColor16)>(image, correction);
    case pfRGBA8:
      return Reorient<BytesPerPixel(pfRGBA8)>(image, correction);
    case pfRGB8:
      return Reorient<BytesPerPixel(pfRGB8)>(image, correction);
  }
}

void ExifApplyImageOrientation(TKivCustomImage& image) {
  TBytes exif = ToBytes(image.GetMetadata(MetadataExif));
  const int orientation = ExifOrientation(exif);
  if (orientation < 2) return;
  ExifApplyOrientation(image, orientation);
  // With the tag at 1, a later call does not turn the upright image a second time.
  ExifSetOrientation(exif, 1);
  image.SetMetadata(MetadataExif, std::move(exif));
}

}  // namespace kiv
