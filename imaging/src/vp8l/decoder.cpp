/*
 * Decodes VP8L images, with their header or as a bare image stream whose sides the caller knows.
 * Both ways meet in DecodeImageStream, which reads the transforms, then the coded pixels, and then
 * undoes the transforms row by row from the top before the sink gets each row. The overloads that
 * return pixels run the same path with a sink that collects them.
 */
#include <kiv/imaging/kivwebpvp8l.h>

#include <cstring>

#include <kiv/core/set.h>

#include "vp8l/entropydecoder.h"
#include "vp8l/format.h"
#include "vp8l/transforms.h"
#include "webp/pixelrows.h"

namespace kiv {
namespace {

using namespace vp8l;

// Reads what follows the signature, and returns whether the version is known.
bool ReadHeader(TBitReader& bits, TVP8LInfo& info) {
  // Sides are stored less 1, so a stored 0 means 1 and no image is empty.
  info.Width = bits.ReadBits(SideBits) + 1;
  info.Height = bits.ReadBits(SideBits) + 1;
  info.AlphaHint = bits.ReadBits(1);
  return bits.ReadBits(3) == 0;
}

// In the order in which they are undone.
std::vector<std::unique_ptr<TTransform>> ReadTransforms(TBitReader& bits, int& width, int height) {
  std::vector<std::unique_ptr<TTransform>> transforms;
  TSet<TTransformKind> seen;
  // Two bits give four kinds, so without repeats the loop ends after four transforms at most. Past
  // the end of the data the reader gives zeros, which end it too.
  while (bits.ReadBits(1)) {
    const auto kind = static_cast<TTransformKind>(bits.ReadBits(2));
    if (seen.Contains(kind)) throw EWebPError("A VP8L transform is used twice");
    seen.Include(kind);
    transforms.insert(transforms.begin(), TTransform::Read(bits, kind, width, height));
  }
  return transforms;
}

// Where the coded pixels borrow the memory that the sink writes, each row is copied out before it is given.
void DecodeImageStream(TBitReader& bits, int width, int height, const TWebPRowSink& sink,
                       const TWebPStorage& storage = {}) {
  int codedWidth = width;
  const auto transforms = ReadTransforms(bits, codedWidth, height);
  const TCodedImage coded = ReadMainImage(bits, codedWidth, height, storage);
  // This one buffer has the full width, though the coded rows may be narrower, and is reused for
  // each row, so a sink must copy what it wants to keep.
  std::vector<uint32_t> row(width);
  for (int y = 0; y < height; ++y) {
    std::memcpy(row.data(), coded.Row(y).data(), coded.Width() * sizeof(uint32_t));
    for (const auto& transform : transforms) transform->Undo(y, row.data());
    sink(y, row);
  }
}

void Decode(TByteSpan data, TVP8LInfo& info, const TWebPRowSink& sink, const TWebPStorage& storage = {}) {
  TBitReader bits(data);
  if (bits.ReadBits(8) != Signature) throw EWebPError("Not a VP8L bitstream");
  if (!ReadHeader(bits, info)) throw EWebPError("Unknown VP8L version");
  DecodeImageStream(bits, info.Width, info.Height, sink, storage);
}

}  // namespace

bool VP8LReadInfo(TByteSpan data, TVP8LInfo& info) {
  TBitReader bits(data);
  // The size is checked first because missing bytes read as zeros: a lone signature byte would
  // pass as an image of 1 by 1.
  return data.size() >= HeaderSize && bits.ReadBits(8) == Signature && ReadHeader(bits, info);
}

TWebPPixels VP8LDecode(TByteSpan data, TVP8LInfo& info) {
  TWebPPixels pixels;
  Decode(data, info, CollectInto(pixels));
  return pixels;
}

void VP8LDecode(TByteSpan data, const TWebPRowSink& sink, const TWebPStorage& storage) {
  TVP8LInfo info;
  Decode(data, info, sink, storage);
}

TWebPPixels VP8LDecodeImageStream(TByteSpan data, int width, int height) {
  TWebPPixels pixels;
  VP8LDecodeImageStream(data, width, height, CollectInto(pixels));
  return pixels;
}

void VP8LDecodeImageStream(TByteSpan data, int width, int height, const TWebPRowSink& sink) {
  // No header field bounds these sides, as they come from the caller.
  CheckSides(width, height);
  TBitReader bits(data);
  DecodeImageStream(bits, width, height, sink);
}

}  // namespace kiv
