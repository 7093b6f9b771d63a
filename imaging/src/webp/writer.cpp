/*
 * Writes still and animated images as WebP, with each image coded losslessly. Image chunks are
 * first gathered in memory, because the headers before them need the total size and the flags;
 * WriteContent then puts out the whole file. An animation grows in FAnimation from
 * InternalBeginFrames on, and reaches the stream only in InternalEndFrames. A sequence declared to
 * have one frame is left to the base class instead.
 */
#include <kiv/imaging/kivwritewebp.h>

#include <algorithm>

#include <kiv/core/arithmetic.h>
#include <kiv/core/stringmap.h>
#include <kiv/image/handlers.h>
#include <kiv/imaging/webpshared.h>

#include "vp8l/encoder.h"
#include "vp8l/format.h"
#include "webp/layout.h"

namespace kiv {
namespace {

using namespace webp;

constexpr uint32_t Max24 = 0xFFFFFF;
// The sizes summed in WriteContent are even, as chunks are padded, so this is the largest that
// fits the 32-bit field.
constexpr uint64_t MaxRiffSize = 0xFFFFFFFE;

struct TMetadataChunk {
  std::string_view Name;
  TWebPFourCC FourCC;
  TFileFlag Flag;
};

constexpr TMetadataChunk ICCChunk{MetadataICC, WebPICCP, ffICC};
constexpr TMetadataChunk ExifChunk{MetadataExif, WebPEXIF, ffExif};
constexpr TMetadataChunk XMPChunk{MetadataXMP, WebPXMP, ffXMP};

// Writes the "VP8L" chunk, and returns the file flags that it calls for.
uint8_t WriteBitstream(TStream& stream, const TKivCustomImage& image) {
  std::vector<TKivColor> buffer;
  const auto rows = [&](int y, std::span<uint32_t> row) {
    std::ranges::transform(image.ColorRow(y, buffer), row.begin(), WebPColorToPixel);
  };
  const TBytes payload = VP8LEncodeRows(rows, image.Width(), image.Height());
  WebPWriteChunk(stream, WebPVP8L, payload);
  TVP8LInfo info;
  // Reads back the header just encoded, so that the file's alpha flag agrees with the bitstream.
  VP8LReadInfo(payload, info);
  return info.AlphaHint ? ffAlpha : 0;
}

std::array<uint8_t, FrameHeaderSize> FrameHeader(const TKivCustomImage& image, const TKivFrameInfo& info) {
  std::array<uint8_t, FrameHeaderSize> header{};
  // Offsets are stored halved, 6 as 3, which loses nothing because InternalWriteFrame refuses odd
  // ones.
  WebPWrite24(&header[0], info.Left / 2);
  WebPWrite24(&header[3], info.Top / 2);
  WebPWrite24(&header[6], image.Width() - 1);
  WebPWrite24(&header[9], image.Height() - 1);
  // A longer duration is clipped, as its upper bits would not fit the field.
  WebPWrite24(&header[12], std::min(info.Duration, Max24));
  header[15] = (info.Disposal == fdBackground ? ffDispose : 0) | (info.Blend == fbReplace ? ffNoBlending : 0);
  return header;
}

void WriteFileHeader(TStream& stream, uint64_t riffSize) {
  if (riffSize > MaxRiffSize) throw EWebPError("WebP file too large");
  std::array<uint8_t, FileHeaderSize> header;
  std::ranges::copy(WebPRIFF, &header[0]);
  StoreLE<uint32_t>(&header[4], static_cast<uint32_t>(riffSize));
  std::ranges::copy(WebPWEBP, &header[8]);
  stream.WriteBuffer(header);
}

void WriteExtendedHeader(TStream& stream, uint8_t flags, int64_t width, int64_t height) {
  // The flags fill the first byte, and the rest starts as zero, which the reserved bytes keep.
  std::array<uint8_t, ExtendedHeaderSize> header{flags};
  WebPWrite24(&header[4], static_cast<uint32_t>(width - 1));
  WebPWrite24(&header[7], static_cast<uint32_t>(height - 1));
  WebPWriteChunk(stream, WebPVP8X, header);
}

}  // namespace

void TKivWriterWebP::WriteContent(TStream& stream, const TContent& content) {
  // The sides are stored less one, so a 24-bit field reaches one more than Max24.
  if (std::max(content.Width, content.Height) > Max24 + 1) throw EWebPError("WebP canvas too large");
  uint8_t flags = content.Flags;
  // Counts what follows the size field. A still with a payload of 101 bytes and no metadata gives
  // 4 + (8 + 101 + 1) = 114, in a file of 122 bytes.
  uint64_t size = WebPWEBP.size() + content.ImageChunks.Bytes().size();
  for (const TMetadataChunk& chunk : {ICCChunk, ExifChunk, XMPChunk}) {
    if (const TBytes* blob = FindValue(content.Metadata, chunk.Name)) {
      flags |= chunk.Flag;
      size += StoredSize(blob->size());
    }
  }
  // Alpha by itself needs no extended header, since the lossless bitstream records it; metadata or
  // animation does.
  const bool extended = (flags & ~ffAlpha) != 0;
  const auto writeMetadata = [&](const TMetadataChunk& chunk) {
    if (const TBytes* blob = FindValue(content.Metadata, chunk.Name))
      WebPWriteChunk(stream, chunk.FourCC, *blob);
  };

  WriteFileHeader(stream, size + (extended ? StoredSize(ExtendedHeaderSize) : 0));
  if (extended) WriteExtendedHeader(stream, flags, content.Width, content.Height);
  // The container wants the colour profile before the image data, and Exif and XMP after it.
  writeMetadata(ICCChunk);
  stream.WriteBuffer(content.ImageChunks.Bytes());
  writeMetadata(ExifChunk);
  writeMetadata(XMPChunk);
}

void TKivWriterWebP::CheckImageSize(TKivImageSize size) const {
  if (size.Width > 0 && size.Height > 0) vp8l::CheckSides(size.Width, size.Height);
}

void TKivWriterWebP::InternalWrite(TStream& stream, const TKivCustomImage& image) {
  TContent still{.Metadata = image.Metadata(), .Width = image.Width(), .Height = image.Height()};
  still.Flags = WriteBitstream(still.ImageChunks, image);
  WriteContent(stream, still);
}

void TKivWriterWebP::InternalBeginFrames(TStream&, const TKivFramesInfo& info) {
  // The declared size may be 0; the canvas then grows with the frames.
  FAnimation = {.Width = info.Width, .Height = info.Height, .Flags = ffAnimation};
  std::array<uint8_t, AnimationHeaderSize> header;
  StoreLE<uint32_t>(&header[0], WebPColorToPixel(info.Background));
  // A count above 65535 becomes 65535 instead of wrapping to a small one.
  StoreLE<uint16_t>(&header[4], Saturate<uint16_t>(info.LoopCount));
  WebPWriteChunk(FAnimation.ImageChunks, WebPANIM, header);
}

void TKivWriterWebP::InternalWriteFrame(TStream& stream, const TKivCustomImage& image,
                                        const TKivFrameInfo& info) {
  if (FramesInfo().FrameCount == 1) return TKivCustomImageWriter::InternalWriteFrame(stream, image, info);

  // Added in 64 bits, so that a large offset cannot overflow and slip past the canvas check.
  const int64_t right = int64_t{info.Left} + image.Width();
  const int64_t bottom = int64_t{info.Top} + image.Height();
  if (info.Left < 0 || info.Top < 0 || info.Left % 2 != 0 || info.Top % 2 != 0) {
    throw EWebPError("A WebP frame is placed at even offsets");
  }
  if (info.Disposal == fdPrevious) throw EWebPError("WebP has no disposal to the previous frame");
  if (FramesInfo().Width > 0 && (right > FramesInfo().Width || bottom > FramesInfo().Height)) {
    throw EWebPError("WebP frame outside the canvas");
  }

  TMemoryStream frame;
  frame.WriteBuffer(FrameHeader(image, info));
  // A frame that is blended over the canvas sets the alpha flag even if its own bitstream has no
  // alpha.
  FAnimation.Flags |= WriteBitstream(frame, image) | (info.Blend == fbAlphaOver ? ffAlpha : 0);
  WebPWriteChunk(FAnimation.ImageChunks, WebPANMF, frame.Bytes());
  // With no declared size, a frame 20 wide at offset 10 widens the canvas to 30.
  FAnimation.Width = std::max(FAnimation.Width, right);
  FAnimation.Height = std::max(FAnimation.Height, bottom);
  // The file has one set of metadata, and the first frame provides it.
  if (FramesWritten() == 0) FAnimation.Metadata = image.Metadata();
}

void TKivWriterWebP::InternalEndFrames(TStream& stream) {
  // Emptied before anything can throw, so that a failed sequence leaves nothing behind for the
  // next.
  const TContent animation = std::exchange(FAnimation, {});
  if (FramesWritten() == 0) throw EWebPError("No frames to write");
  // A single declared frame has gone through the base class, so what was gathered here is dropped.
  if (FramesInfo().FrameCount != 1) WriteContent(stream, animation);
}

bool RegisterWebPWriter() { return ImageHandlers().RegisterImageWriter<TKivWriterWebP>(TypeName, "webp"); }

}  // namespace kiv
