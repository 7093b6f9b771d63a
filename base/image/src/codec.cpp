#include <kiv/image/codec.h>

#include <cstdint>
#include <utility>

#include <kiv/core/format.h>

namespace kiv {
namespace {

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

}  // namespace

bool TKivCustomImageReader::CheckContents(TStream& stream) {
  const int64_t start = stream.Position();
  const bool recognised = InternalCheck(stream);
  stream.SetPosition(start);
  return recognised;
}

void TKivCustomImageReader::RequireFormat(TStream& stream) {
  if (!CheckContents(stream)) throw KivImageException(FWrongFormat);
}

void TKivCustomImageReader::ReservePixels(int64_t pixels) const {
  if (pixels <= MaxPixels - FPixelsRead) return;
  const int64_t total = pixels > INT64_MAX - FPixelsRead ? INT64_MAX : FPixelsRead + pixels;
  throw KivImageException(
      Format("Reading %d pixels, more than the %d that one read may hold", total, MaxPixels));
}

void TKivCustomImageReader::HoldPixels(int64_t pixels) {
  ReservePixels(pixels);
  FPixelsRead += pixels;
}

void TKivCustomImageReader::ImageRead(TStream& stream, TKivCustomImage& image) {
  RequireFormat(stream);
  ForgetEarlierFile(image);
  FPixelsRead = 0;
  InternalRead(stream, image);
  HoldPixels(int64_t{image.Width()} * image.Height());
}

TKivFramesInfo TKivCustomImageReader::BeginFrames(TStream& stream) {
  FStream = nullptr;
  RequireFormat(stream);
  FPixelsRead = 0;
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
  if (!InternalReadFrame(stream, image, info)) return false;
  HoldPixels(int64_t{image.Width()} * image.Height());
  ++FFramesRead;
  return true;
}

void TKivCustomImageReader::EndFrames() {
  if (FStream != nullptr) InternalEndFrames(*std::exchange(FStream, nullptr));
}

TKivFramesInfo TKivCustomImageReader::InternalBeginFrames(TStream&) { return {.FrameCount = 1}; }

bool TKivCustomImageReader::InternalReadFrame(TStream& stream, TKivCustomImage& image, TKivFrameInfo&) {
  InternalRead(stream, image);
  FFramesInfo.Width = image.Width();
  FFramesInfo.Height = image.Height();
  return true;
}

void TKivCustomImageWriter::BeginFrames(TStream& stream, const TKivFramesInfo& info) {
  FStream = nullptr;
  FFramesInfo = info;
  FFramesWritten = 0;
  InternalBeginFrames(stream, FFramesInfo);
  FStream = &stream;
}

void TKivCustomImageWriter::WriteNextFrame(const TKivCustomImage& image, const TKivFrameInfo& info) {
  InternalWriteFrame(SequenceStream(FStream), image, info);
  ++FFramesWritten;
}

void TKivCustomImageWriter::EndFrames() {
  if (FStream != nullptr) InternalEndFrames(*std::exchange(FStream, nullptr));
}

void TKivCustomImageWriter::InternalWriteFrame(TStream& stream, const TKivCustomImage& image,
                                               const TKivFrameInfo&) {
  if (FFramesWritten > 0 || FFramesInfo.FrameCount > 1) {
    throw KivImageException("More than one frame for a file that holds a single image");
  }
  InternalWrite(stream, image);
}

}  // namespace kiv
