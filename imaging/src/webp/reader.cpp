#include <kiv/imaging/kivreadwebp.h>

#include <algorithm>

#include <kiv/core/text.h>
#include <kiv/image/handlers.h>
#include <kiv/imaging/kivimgexif.h>
#include <kiv/imaging/kivwebpvp8.h>

#include "lanes.h"
#include "webp/layout.h"

namespace kiv {
namespace {

using namespace webp;

constexpr const char* NotWebP = "Not a WebP file";
constexpr size_t BitstreamHeaderSize = 10;  // Enough for both kinds.

bool Holds(const uint8_t* bytes, TWebPFourCC fourCC) {
  return std::equal(fourCC.begin(), fourCC.end(), bytes);
}
bool IsFileHeader(const uint8_t* bytes) { return Holds(bytes, WebPRIFF) && Holds(bytes + 8, WebPWEBP); }
bool IsBitstream(const TWebPChunk& chunk) { return chunk.FourCC == WebPVP8 || chunk.FourCC == WebPVP8L; }

// Listing the chunks has shown that the stream holds the payload.
TBytes ReadPayload(TStream& stream, const TWebPChunk& chunk, size_t limit = NoSizeLimit) {
  TBytes payload(std::min<size_t>(chunk.Size, limit));
  stream.SetPosition(chunk.Offset);
  stream.ReadBuffer(payload);
  return payload;
}

template <class TAction>
void ReportingTruncation(const TAction& action) try {
  action();
} catch (const EReadError& error) {
  throw EWebPError(Concat("Truncated WebP file: ", error.what()));
}

std::optional<TKivImageSize> BitstreamSize(TWebPFourCC fourCC, TByteSpan payload) {
  TVP8LInfo info;
  const bool valid =
      fourCC == WebPVP8L ? VP8LReadInfo(payload, info) : VP8ReadInfo(payload, info.Width, info.Height);
  return valid ? std::optional(TKivImageSize{info.Width, info.Height}) : std::nullopt;
}

// A lossless image is coded in at most as many 32-bit words as it has pixels, which fit the last half of its
// memory in 16 bits a channel, or all of it in 8. They lie at the end, so that row y of the image reaches no
// further than the words of row y, which are copied out before it is written.
std::span<uint32_t> CodedPixelsIn(TKivCustomImage& image, TKivImageSize size, TKivPixelFormat format,
                                  size_t count) {
  image.SetSize(size.Width, size.Height, format);
  const std::span<uint8_t> bytes = image.Bytes();
  if (count > bytes.size() / BytesPerPixel(format)) {
    throw EWebPError("WebP image of another size than its frame or canvas");
  }
  auto* end = reinterpret_cast<uint32_t*>(bytes.data() + bytes.size());
  return {end - count, count};
}

// Where a row of pixels goes in an image of `size` and `format`, which the first row gives it.
TWebPRowSink StoreInto(TKivCustomImage& image, TKivImageSize size, TKivPixelFormat format) {
  return [&image, size, format](int y, std::span<const uint32_t> row) {
    if (y == 0) image.SetSize(size.Width, size.Height, format);
    switch (format) {
      case pfColor16:
        return PixelsToColors(row, image.Row(y).data());
      case pfRGBA8:
        return PixelsToRGBA(row, image.ByteRow(y).data());
      case pfRGB8:
        return PixelsToRGB(row, image.ByteRow(y).data());
    }
  };
}

// The first bitstream among the chunks, and the last alpha chunk before it, if there is one with data.
struct TImageChunks {
  std::span<const TWebPChunk>::iterator Bitstream;
  std::optional<TWebPChunk> Alpha;

  explicit TImageChunks(std::span<const TWebPChunk> chunks)
      : Bitstream(std::ranges::find_if(chunks, IsBitstream)) {
    if (Bitstream == chunks.end()) throw EWebPError("WebP frame without an image");
    const auto alpha =
        std::ranges::find(std::reverse_iterator(Bitstream), chunks.rend(), WebPALPH, &TWebPChunk::FourCC);
    if (alpha != chunks.rend() && alpha->Size != 0) Alpha = *alpha;
  }

  bool IsLossless() const { return Bitstream->FourCC == WebPVP8L; }

  // In 8 bits a channel where `narrow` allows; a lossless image then with alpha, as only its pixels can tell
  // that it is opaque.
  TKivPixelFormat Format(bool narrow) const {
    if (!narrow) return pfColor16;
    return IsLossless() || Alpha ? pfRGBA8 : pfRGB8;
  }
};

void DecodeChunks(TStream& stream, std::span<const TWebPChunk> chunks, TKivImageSize required,
                  TKivPixelFormat format, TKivCustomImage& image) {
  const TImageChunks found(chunks);
  const auto bitstream = found.Bitstream;
  const bool lossless = found.IsLossless();
  const TBytes payload = ReadPayload(stream, *bitstream);
  const std::optional<TKivImageSize> size = BitstreamSize(bitstream->FourCC, payload);
  if (!size) throw EWebPError(lossless ? "Invalid VP8L chunk" : "Invalid VP8 chunk");
  if (size != required) throw EWebPError("WebP image of another size than its frame or canvas");

  // Rows reach the image before a later one turns out damaged; a refused image is left without any.
  try {
    if (lossless) {
      VP8LDecode(payload, StoreInto(image, required, format),
                 [&](size_t count) { return CodedPixelsIn(image, required, format, count); });
      return;
    }
    VP8Decode(payload, StoreInto(image, required, format));
  } catch (...) {
    image.SetSize(0, 0);
    throw;
  }
  if (found.Alpha) WebPApplyAlpha(ReadPayload(stream, *found.Alpha), image);
}

void AttachMetadata(TStream& stream, const TWebPChunks& chunks, TKivCustomImage& image) {
  for (const TWebPChunk& chunk : chunks) {
    if (chunk.FourCC == WebPICCP) {
      image.SetMetadata(MetadataICC, ReadPayload(stream, chunk));
    } else if (chunk.FourCC == WebPEXIF) {
      image.SetMetadata(MetadataExif, ToBytes(ExifWithoutHeader(ReadPayload(stream, chunk))));
    } else if (chunk.FourCC == WebPXMP) {
      image.SetMetadata(MetadataXMP, ReadPayload(stream, chunk));
    }
  }
}

bool IsInvisible(TKivColor color) { return color.Alpha == 0; }

// Pixels of no alpha become transparent black, in either format of a frame.
void ClearInvisible(TKivCustomImage& image) {
  if (image.PixelFormat() == pfColor16) {
    std::ranges::replace_if(image.Pixels(), IsInvisible, colTransparent);
    return;
  }
  const std::span<uint8_t> bytes = image.Bytes();
  for (size_t i = 0; i < bytes.size(); i += 4) {
    if (bytes[i + 3] == 0) std::fill_n(&bytes[i], 4, 0);
  }
}

int Read24(const TBytes& bytes, size_t offset) { return static_cast<int>(WebPRead24(&bytes[offset])); }

}  // namespace

TKivReaderWebP::TKivReaderWebP() : TKivCustomImageReader(NotWebP) {}

bool TKivReaderWebP::InternalCheck(TStream& stream) {
  std::array<uint8_t, FileHeaderSize + 4> start;
  if (stream.ReadUpTo(start) < start.size() || !IsFileHeader(start.data())) return false;
  const uint8_t* first = &start[FileHeaderSize];
  return Holds(first, WebPVP8) || Holds(first, WebPVP8L) || Holds(first, WebPVP8X);
}

TKivImageSize TKivReaderWebP::InternalSize(TStream& stream) try {
  TKivReaderWebP reader;
  reader.ReadStructure(stream);
  return {reader.FInfo.Width, reader.FInfo.Height};
} catch (const EError&) {
  return {};
}

void TKivReaderWebP::ReadStructure(TStream& stream) {
  std::array<uint8_t, FileHeaderSize> header;
  stream.ReadBuffer(header);
  if (!IsFileHeader(header.data())) throw EWebPError(NotWebP);
  const int64_t start = stream.Position();
  const int64_t size = std::min(int64_t{LoadLE<uint32_t>(&header[4])} - 4, stream.Remaining());
  FEnd = start + size;
  FChunks = WebPReadChunks(stream, start, size);
  if (FChunks.empty()) throw EWebPError("WebP file without chunks");

  FInfo = {};
  FFrames.clear();
  FAnimated = false;
  if (FChunks[0].FourCC == WebPVP8X) ReadExtendedHeader(stream);
  if (FAnimated) {
    ListAnimation(stream);
  } else {
    ListStill(stream);
  }
  FInfo.FrameCount = static_cast<int>(FFrames.size());
}

void TKivReaderWebP::ReadExtendedHeader(TStream& stream) {
  if (FChunks[0].Size < ExtendedHeaderSize) throw EWebPError("Invalid VP8X chunk");
  const TBytes header = ReadPayload(stream, FChunks[0], ExtendedHeaderSize);
  FAnimated = header[0] & ffAnimation;
  FInfo.Width = Read24(header, 4) + 1;
  FInfo.Height = Read24(header, 7) + 1;
  if (int64_t{FInfo.Width} * FInfo.Height > MaxImagePixels) throw EWebPError("WebP canvas too large");
}

void TKivReaderWebP::ListAnimation(TStream& stream) {
  for (const TWebPChunk& chunk : FChunks) {
    if (chunk.FourCC == WebPANMF) {
      FFrames.push_back(chunk);
    } else if (chunk.FourCC == WebPANIM && chunk.Size >= AnimationHeaderSize) {
      const TBytes header = ReadPayload(stream, chunk, AnimationHeaderSize);
      FInfo.Background = WebPPixelToColor(LoadLE<uint32_t>(&header[0]));
      FInfo.LoopCount = LoadLE<uint16_t>(&header[4]);
    }
  }
}

void TKivReaderWebP::ListStill(TStream& stream) {
  const auto bitstream = std::ranges::find_if(FChunks, IsBitstream);
  if (bitstream == FChunks.end()) return;
  FFrames.push_back(*bitstream);
  if (FInfo.Width != 0) return;
  if (const auto size =
          BitstreamSize(bitstream->FourCC, ReadPayload(stream, *bitstream, BitstreamHeaderSize))) {
    FInfo.Width = size->Width;
    FInfo.Height = size->Height;
  }
}

void TKivReaderWebP::StartSequence(TStream& stream) {
  FCompositor.reset();
  FFirstOnly = false;
  FNextFrame = 0;
  ReportingTruncation([&] { ReadStructure(stream); });
}

TKivFramesInfo TKivReaderWebP::InternalBeginFrames(TStream& stream) {
  StartSequence(stream);
  // A composed frame is a second canvas beside the compositor's, unless it is the only one.
  if (FAnimated && CompositeFrames && FFrames.size() > 1) ReservePixels(2 * CanvasShare());
  return FInfo;
}

int64_t TKivReaderWebP::CanvasPixels() const { return int64_t{FInfo.Width} * FInfo.Height; }

// Frames are decoded, and composed, in bytes where the caller takes them.
TKivPixelFormat TKivReaderWebP::FrameFormat() const { return NarrowImages ? pfRGBA8 : pfColor16; }

int64_t TKivReaderWebP::CanvasShare() const { return PixelsOf(CanvasPixels(), FrameFormat()); }

void TKivReaderWebP::ReadAnimationFrame(TStream& stream, const TWebPChunk& chunk, TKivCustomImage& image,
                                        TKivFrameInfo& info) {
  if (chunk.Size < FrameHeaderSize) throw EWebPError("Invalid ANMF chunk");
  const TBytes header = ReadPayload(stream, chunk, FrameHeaderSize);
  const TKivImageSize size{Read24(header, 6) + 1, Read24(header, 9) + 1};
  info = {.Kind = fkAnimation,
          .Left = 2 * Read24(header, 0),
          .Top = 2 * Read24(header, 3),
          .Duration = WebPRead24(&header[12]),
          .Disposal = header[15] & ffDispose ? fdBackground : fdNone,
          .Blend = header[15] & ffNoBlending ? fbReplace : fbAlphaOver};
  if (info.Left + size.Width > FInfo.Width || info.Top + size.Height > FInfo.Height) {
    throw EWebPError("WebP frame outside the canvas");
  }
  const bool isLast = FNextFrame + 1 == FFrames.size() || FFirstOnly;
  const bool coversCanvas = size == TKivImageSize{FInfo.Width, FInfo.Height};
  if (CompositeFrames && !FCompositor && !(isLast && coversCanvas)) {
    HoldPixels(CanvasShare());
    FCompositor.emplace(FInfo.Width, FInfo.Height, colTransparent, FrameFormat());
  }
  ReservePixels(PixelsOf(int64_t{size.Width} * size.Height, FrameFormat()));
  // A frame to compose is decoded aside, so that the caller's image keeps the canvas's size and memory.
  TKivCustomImage& decoded = FCompositor ? FFrame : image;
  DecodeChunks(stream, WebPReadChunks(stream, stream.Position(), chunk.Size - std::ssize(header)), size,
               FrameFormat(), decoded);
  if (CompositeFrames) Composite(decoded, info, isLast, image);
}

// The last frame is given the compositor's canvas itself. An only frame as large as the canvas is drawn on
// nothing but the transparent background, which leaves it as it is, except where it is wholly transparent.
void TKivReaderWebP::Composite(TKivCustomImage& frame, TKivFrameInfo& info, bool isLast,
                               TKivCustomImage& image) {
  if (!FCompositor) {
    if (info.Blend == fbAlphaOver) ClearInvisible(frame);
  } else if (isLast) {
    FCompositor->Add(frame, info);
    image = FCompositor->TakeCanvas();
    ReleasePixels(CanvasShare());
    ReservePixels(CanvasShare());
  } else {
    ReservePixels(CanvasShare());
    FCompositor->Add(frame, info, &image);
  }
  info = {.Kind = info.Kind, .Duration = info.Duration};
}

bool TKivReaderWebP::InternalReadFrame(TStream& stream, TKivCustomImage& image, TKivFrameInfo& info) {
  if (FNextFrame == FFrames.size()) return false;
  ReportingTruncation([&] {
    if (FAnimated) {
      ReadAnimationFrame(stream, FFrames[FNextFrame], image, info);
    } else {
      const TKivPixelFormat format = TImageChunks(FChunks).Format(NarrowImages);
      ReservePixels(PixelsOf(CanvasPixels(), format));
      DecodeChunks(stream, FChunks, {FInfo.Width, FInfo.Height}, format, image);
    }
    if (FNextFrame == 0) AttachMetadata(stream, FChunks, image);
  });
  if (ApplyOrientation && !FAnimated) ExifApplyImageOrientation(image);
  ++FNextFrame;
  return true;
}

void TKivReaderWebP::InternalEndFrames(TStream& stream) {
  FCompositor.reset();
  FFrame = {};
  stream.SetPosition(FEnd);
}

void TKivReaderWebP::InternalRead(TStream& stream, TKivCustomImage& image) {
  StartSequence(stream);
  FFirstOnly = true;
  try {
    TKivFrameInfo info;
    if (!InternalReadFrame(stream, image, info)) throw EWebPError("WebP file without an image");
  } catch (...) {
    InternalEndFrames(stream);
    throw;
  }
  InternalEndFrames(stream);
}

bool RegisterWebPReader() { return ImageHandlers().RegisterImageReader<TKivReaderWebP>(TypeName, "webp"); }

}  // namespace kiv
