// A GIF file is a screen descriptor with the colour table, perhaps a block that asks for looping, and for
// each frame perhaps a control block, then a descriptor and the compressed indexes.

#include <kiv/imaging/kivwritegif.h>

#include <algorithm>
#include <optional>

#include <kiv/core/arithmetic.h>
#include <kiv/core/format.h>
#include <kiv/image/handlers.h>

#include "gif/frames.h"

namespace kiv {
namespace {

using TImages = std::span<const TKivCustomImage* const>;

// The format stores widths and heights as 16-bit words, and Low and High would silently drop
// higher bits.
constexpr int MaxSide = 0xFFFF;

// The frames that come one by one keep no more than this in memory; the rest goes to a temporary file.
constexpr int64_t SpillBytes = int64_t{64} << 20;

// Words go into the file low byte first: 0x1234 becomes 0x34, then 0x12.
constexpr uint8_t Low(int word) { return static_cast<uint8_t>(word); }
constexpr uint8_t High(int word) { return static_cast<uint8_t>(word >> 8); }

[[noreturn]] void RaiseTooLarge(size_t index, TKivImageSize size) {
  throw KivImageException(
      Format("Image %d is %d by %d, larger than a GIF holds", index, size.Width, size.Height));
}

void CheckFrameSize(size_t index, TKivImageSize size) {
  if (size.Width < 1 || size.Height < 1) {
    throw KivImageException(
        Format("Image %d is %d by %d, which has no extent", index, size.Width, size.Height));
  }
  if (std::max(size.Width, size.Height) > MaxSide) RaiseTooLarge(index, size);
}

// The smallest screen that holds each frame.
TKivImageSize ScreenFor(const TGIFFrames& frames) {
  // This runs before the first byte is written, so an empty list or a frame of a bad size raises
  // while the stream is still untouched.
  if (frames.Count() == 0) throw KivImageException("No image to write");
  TKivImageSize screen;
  for (size_t i = 0; i < frames.Count(); ++i) {
    const auto [width, height] = frames.SizeOf(i);
    CheckFrameSize(i, {width, height});
    screen = {std::max(screen.Width, width), std::max(screen.Height, height)};
  }
  return screen;
}

void WriteScreen(TStream& stream, TKivImageSize screen, const TGIFColorTable& table) {
  constexpr int HasTable = 0x80;
  // The field holds the bits less one: a table of 256 colours has 8 bits, field 7, and the packed
  // byte is 0x80 | 0x70 | 7 = 0xF7.
  const int sizeField = table.BitsPerPixel() - 1;
  TBytes bytes{Low(screen.Width),
               High(screen.Width),
               Low(screen.Height),
               High(screen.Height),
               Low(HasTable | sizeField << 4 | sizeField),
               0,
               0};
  // A reader takes the table's length from the size field, so the full power of two is written,
  // whatever number of entries is in use. Red goes first, from the top of the colour.
  for (int i = 0; i < 1 << table.BitsPerPixel(); ++i) {
    for (const int shift : {16, 8, 0}) bytes.push_back(static_cast<uint8_t>(table.GetColor(i) >> shift));
  }
  stream.WriteText("GIF89a");
  stream.WriteBuffer(bytes);
}

void WriteLooping(TStream& stream, uint16_t repeatCount) {
  // 0x0B is the length of the 11 characters that follow. A count of 0 repeats without end.
  stream.WriteText("\x21\xFF\x0BNETSCAPE2.0");
  stream.WriteBuffer(TBytes{3, 1, Low(repeatCount), High(repeatCount), 0});
}

// A frame with transparent pixels is cleared before the next, or else it would show through that.
void WriteControl(TStream& stream, uint16_t delay, int transparentIndex) {
  // The disposal method lies above the lowest two bits: 1 leaves the frame in place, 2 clears it.
  // The lowest bit says that the transparent index counts.
  constexpr uint8_t Keep = 1 << 2;
  constexpr uint8_t ClearWithTransparency = 2 << 2 | 1;
  stream.WriteBuffer(TBytes{0x21, 0xF9, 4, transparentIndex < 0 ? Keep : ClearWithTransparency, Low(delay),
                            High(delay), Low(std::max(transparentIndex, 0)), 0});
}

void WriteFrameData(TStream& stream, const TGIFFrames& frames, size_t frame, TGIFColorTable& table) {
  const auto [width, height] = frames.SizeOf(frame);
  // Each frame lies at the top left of the screen, even if it is smaller, and has no table of its
  // own. The last byte is the minimum code size, and must be the number that the coder gets.
  stream.WriteBuffer(TBytes{0x2C, 0, 0, 0, 0, Low(width), High(width), Low(height), High(height), 0,
                            Low(table.BitsPerPixel())});
  TGIFLZWWriter coder(stream, table.BitsPerPixel());
  frames.WriteIndexes(frame, table, coder);
  coder.Finish();
}

// Without a repeat count, an animation plays once.
void WriteFrames(TStream& stream, const TKivWriterGIF& options, TGIFFrames& frames,
                 std::span<const uint16_t> delays, std::optional<uint16_t> repeatCount) {
  // Both steps come before any output. The sizes are checked first, and the one table built here
  // serves the screen and the indexes of each frame.
  const TKivImageSize screen = ScreenFor(frames);
  TGIFColorTable table = frames.BuildTable();
  const bool isAnimation = frames.Count() > 1;

  WriteScreen(stream, screen, table);
  if (isAnimation && repeatCount) WriteLooping(stream, *repeatCount);
  for (size_t i = 0; i < frames.Count(); ++i) {
    // A single opaque image needs neither delay nor clearing, so it gets no control block. With 2
    // delays for 5 frames, the last 3 take the default.
    if (isAnimation || table.TransparentIndex() >= 0) {
      WriteControl(stream, i < delays.size() ? delays[i] : options.DefaultDelay, table.TransparentIndex());
    }
    WriteFrameData(stream, frames, i, table);
  }
  stream.WriteText(";");
}

// The file counts the plays after the first.
std::optional<uint16_t> RepeatCountOf(int playCount) {
  // One play needs no looping block. 3 plays give 2 repeats, and 0 gives -1, which saturates to 0,
  // the endless loop. The subtraction is done in 64 bits so that it cannot overflow.
  if (playCount == 1) return std::nullopt;
  return Saturate<uint16_t>(int64_t{playCount} - 1);
}

}  // namespace

void TKivWriterGIF::ImagesWrite(TStream& stream, TImages images, std::span<const uint16_t> delays) {
  TGIFImages frames(images, UseTransparency);
  WriteFrames(stream, *this, frames, delays, RepeatCount);
}

// Only the upper limit is checked here; a side below 1 is refused by ScreenFor.
void TKivWriterGIF::CheckImageSize(TKivImageSize size) const {
  if (std::max(size.Width, size.Height) > MaxSide) RaiseTooLarge(0, size);
}

void TKivWriterGIF::InternalWrite(TStream& stream, const TKivCustomImage& image) {
  ImagesWrite(stream, std::array{&image});
}

// Defined here, where TGIFFrameStore is a complete type, which the unique_ptr in FFrames needs to
// delete it.
TKivWriterGIF::TKivWriterGIF() = default;
TKivWriterGIF::~TKivWriterGIF() = default;

void TKivWriterGIF::InternalBeginFrames(TStream&, const TKivFramesInfo&) {
  constexpr int64_t PixelBytes = sizeof(TKivColor);
  // The division tests for overflow before the product is formed. A limit of 100 MiB lets frames
  // spill beyond 25 MiB; from 256 MiB on, SpillBytes decides.
  const int64_t maxBytes = MaxPixels > INT64_MAX / PixelBytes ? INT64_MAX : MaxPixels * PixelBytes;
  FFrames = std::make_unique<TGIFFrameStore>(UseTransparency, maxBytes, std::min(SpillBytes, maxBytes / 4));
  FDelays.clear();
}

void TKivWriterGIF::InternalWriteFrame(TStream&, const TKivCustomImage& image, const TKivFrameInfo& info) {
  // The count so far is the index of the coming frame. A frame that is refused here, or by Add,
  // leaves no delay behind, so delays and frames stay in step.
  CheckFrameSize(FFrames->Count(), image.Size());
  FFrames->Add(image);
  // Milliseconds become hundredths of a second, rounded to the nearest: 14 gives 1, 15 gives 2.
  FDelays.push_back(Saturate<uint16_t>((uint64_t{info.Duration} + 5) / 10));
}

int64_t TKivWriterGIF::PixelsHeld() const {
  constexpr int64_t PixelBytes = sizeof(TKivColor);
  // Rounded up, so that even one byte held counts as a pixel.
  return FFrames == nullptr ? 0 : (FFrames->BytesHeld() + PixelBytes - 1) / PixelBytes;
}

void TKivWriterGIF::InternalEndFrames(TStream& stream) {
  // Taken out of the member first, so that the frames are freed even if writing raises, and
  // PixelsHeld gives 0 from here on.
  const std::unique_ptr<TGIFFrameStore> frames = std::move(FFrames);
  WriteFrames(stream, *this, *frames, std::exchange(FDelays, {}), RepeatCountOf(FramesInfo().LoopCount));
}

bool RegisterGIFWriter() { return ImageHandlers().RegisterImageWriter<TKivWriterGIF>("GIF Graphics", "gif"); }

}  // namespace kiv
