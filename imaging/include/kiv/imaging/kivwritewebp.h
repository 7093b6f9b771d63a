// Including this header registers the writer for "webp".

#pragma once

#include <kiv/image/codec.h>
#include <kiv/imaging/kivwebpvp8l.h>

namespace kiv {

// Writes lossless stills and animations with 8 bits to a channel, and the "icc", "exif" and "xmp" blobs of
// the first frame. A sequence whose FrameCount is 1 becomes a still.
//
// Frames lie at even offsets, within the canvas; a canvas of width 0 grows to hold them. fdPrevious does not
// exist in WebP. What breaks these rules raises EWebPError, and nothing reaches the stream before EndFrames.
class TKivWriterWebP : public TKivCustomImageWriter {
 public:
  bool TakesNarrowImages() const override { return true; }
  TKivFrameKinds FrameKinds() const override { return {fkAnimation}; }

  // A frame, or a still, has sides of up to VP8LMaxSide.
  void CheckImageSize(TKivImageSize size) const override;

 protected:
  void InternalWrite(TStream& stream, const TKivCustomImage& image) override;
  void InternalBeginFrames(TStream& stream, const TKivFramesInfo& info) override;
  void InternalWriteFrame(TStream& stream, const TKivCustomImage& image, const TKivFrameInfo& info) override;
  void InternalEndFrames(TStream& stream) override;

 private:
  // A file that is being put together.
  struct TContent {
    TMemoryStream ImageChunks;
    TKivMetadata Metadata;
    int64_t Width = 0;
    int64_t Height = 0;
    uint8_t Flags = 0;
  };

  static void WriteContent(TStream& stream, const TContent& content);

  TContent FAnimation;
};

bool RegisterWebPWriter();
inline const bool WebPWriterRegistered = RegisterWebPWriter();

}  // namespace kiv
