/*
 * Wraps the format-specific overrides of readers and writers in the steps they share: checking the
 * format, clearing what an earlier file left in the image, limiting the pixels of a read and
 * widening images for writers that need it. A whole image goes through ImageRead or ImageWrite. A
 * sequence starts with BeginFrames, which keeps the stream, goes on frame by frame and stops at
 * EndFrames, which lets go of it. The caller's stream has to live that long.
 */
#include <kiv/image/codec.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include <kiv/core/format.h>

namespace kiv {
namespace {

// The pointer is null before BeginFrames, after EndFrames and when BeginFrames has failed, so a
// frame call raises an error in all three cases.
TStream& SequenceStream(TStream* stream) {
  if (stream == nullptr) throw KivImageException("BeginFrames was not called");
  return *stream;
}

// A reader only sets what its file has; what an earlier file left would pass for part of it.
void ForgetEarlierFile(TKivCustomImage& image) {
  image.ClearMetadata();
  image.Resolution = {};
  image.SetUsePalette(false);
}

// Gives `write` the image, or a copy in pfColor16 when the writer does not take its format.
template <class TWrite>
void WriteTaken(const TKivCustomImageWriter& writer, const TKivCustomImage& image, const TWrite& write) {
  if (image.PixelFormat() != pfColor16 && !writer.TakesNarrowImages()) {
    // The widened copy is a temporary that lives until `write` returns, so a writer must not keep
    // a reference to it.
    write(image.Widened());
  } else {
    write(image);
  }
}

}  // namespace

// Going back to the start lets ImageRead read the header again and lets FindReaderFromStream offer
// the same bytes to the next reader.
bool TKivCustomImageReader::CheckContents(TStream& stream) {
  const int64_t start = stream.Position();
  const bool recognised = InternalCheck(stream);
  stream.SetPosition(start);
  return recognised;
}

void TKivCustomImageReader::RequireFormat(TStream& stream) {
  if (!CheckContents(stream)) throw KivImageException(FWrongFormat);
}

// With a limit of 100, 60 held and 30 reserved, 10 remain. The result stops at zero if the counts
// exceed the limit.
int64_t TKivCustomImageReader::RemainingPixels() const {
  return std::max<int64_t>(0, MaxPixels - PixelsKept - FPixelsHeld - FPixelsReserved);
}

void TKivCustomImageReader::ReservePixels(int64_t pixels) {
  if (pixels > RemainingPixels()) {
    const int64_t held = PixelsKept + FPixelsHeld + FPixelsReserved;
    // The total is for the message, and it stops at the largest value instead of overflowing. The
    // counters are unchanged when this throws.
    const int64_t total = pixels > INT64_MAX - held ? INT64_MAX : held + pixels;
    throw KivImageException(
        Format("Reading %d pixels, more than the %d that one read may hold", total, MaxPixels));
  }
  FPixelsReserved += pixels;
}

// Passes the limit check as a reservation and then moves the pixels to the held count, which
// ReadNextFrame does not reset; they weigh on the later frames of the sequence.
void TKivCustomImageReader::HoldPixels(int64_t pixels) {
  ReservePixels(pixels);
  FPixelsReserved -= pixels;
  FPixelsHeld += pixels;
}

void TKivCustomImageReader::SizeImage(TKivCustomImage& image, int width, int height, TKivPixelFormat format) {
  // Reserving first means that an image over the limit fails before its memory is allocated. The
  // product is taken in 64 bits because two ints can overflow 32.
  ReservePixels(PixelsOf(int64_t{width} * height, format));
  image.SetSize(width, height, format);
}

// A reader sizes what it reads before it decodes; this only catches one that could not.
void TKivCustomImageReader::CountImage(const TKivCustomImage& image) {
  const int64_t pixels = PixelsOf(int64_t{image.Width()} * image.Height(), image.PixelFormat());
  // Charges the difference alone: an image of 130 after a reservation of 100 reserves 30 more, and
  // one that SizeImage has counted adds nothing.
  if (pixels > FPixelsReserved) ReservePixels(pixels - FPixelsReserved);
}

void TKivCustomImageReader::ImageRead(TStream& stream, TKivCustomImage& image) {
  // Checked before the image is touched, so a stream in the wrong format leaves the image as it
  // was.
  RequireFormat(stream);
  ForgetEarlierFile(image);
  FPixelsHeld = FPixelsReserved = 0;
  InternalRead(stream, image);
  CountImage(image);
}

TKivFramesInfo TKivCustomImageReader::BeginFrames(TStream& stream) {
  // Cleared first and set last, so a failure in between leaves no sequence open, not even an
  // earlier one.
  FStream = nullptr;
  RequireFormat(stream);
  FPixelsHeld = FPixelsReserved = 0;
  FFramesInfo = InternalBeginFrames(stream);
  FFramesRead = 0;
  FStream = &stream;
  return FFramesInfo;
}

bool TKivCustomImageReader::ReadNextFrame(TKivCustomImage& image, TKivFrameInfo& info) {
  TStream& stream = SequenceStream(FStream);
  if (FFramesRead >= FFramesInfo.FrameCount) return false;
  ForgetEarlierFile(image);
  info = {};
  // The previous frame's reservation lapses here, while held pixels still count.
  FPixelsReserved = 0;
  if (!InternalReadFrame(stream, image, info)) return false;
  CountImage(image);
  ++FFramesRead;
  return true;
}

void TKivCustomImageReader::EndFrames() {
  // The pointer is cleared before the call, so a second EndFrames does nothing even if the first
  // one threw.
  if (FStream != nullptr) InternalEndFrames(*std::exchange(FStream, nullptr));
}

TKivFramesInfo TKivCustomImageReader::InternalBeginFrames(TStream&) { return {.FrameCount = 1}; }

// By default the file's one image is the one frame. Its size is known after the read, so the info
// that BeginFrames returned does not have it.
bool TKivCustomImageReader::InternalReadFrame(TStream& stream, TKivCustomImage& image, TKivFrameInfo&) {
  InternalRead(stream, image);
  FFramesInfo.Width = image.Width();
  FFramesInfo.Height = image.Height();
  return true;
}

void TKivCustomImageWriter::ImageWrite(TStream& stream, const TKivCustomImage& image) {
  WriteTaken(*this, image, [&](const TKivCustomImage& taken) { InternalWrite(stream, taken); });
}

void TKivCustomImageWriter::BeginFrames(TStream& stream, const TKivFramesInfo& info) {
  FStream = nullptr;
  FFramesInfo = info;
  FFramesWritten = 0;
  InternalBeginFrames(stream, FFramesInfo);
  FStream = &stream;
}

void TKivCustomImageWriter::WriteNextFrame(const TKivCustomImage& image, const TKivFrameInfo& info) {
  TStream& stream = SequenceStream(FStream);
  WriteTaken(*this, image, [&](const TKivCustomImage& taken) { InternalWriteFrame(stream, taken, info); });
  // Counted after the write, so InternalWriteFrame sees the number of frames before its own, 0 for
  // the first.
  ++FFramesWritten;
}

void TKivCustomImageWriter::EndFrames() {
  if (FStream != nullptr) InternalEndFrames(*std::exchange(FStream, nullptr));
}

void TKivCustomImageWriter::InternalWriteFrame(TStream& stream, const TKivCustomImage& image,
                                               const TKivFrameInfo&) {
  // A sequence announced with several frames is refused at its first one, before the image is
  // written.
  if (FFramesWritten > 0 || FFramesInfo.FrameCount > 1) {
    throw KivImageException("More than one frame for a file that holds a single image");
  }
  InternalWrite(stream, image);
}

}  // namespace kiv
