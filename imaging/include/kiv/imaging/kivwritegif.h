// Including this header registers the writer for "gif".

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <kiv/image/codec.h>

namespace kiv {

// Writes GIF89a stills and animations with one colour table: the images' own colours if they fit, otherwise
// a median cut of them. Every frame is written whole at the top left; of its facts only the duration counts.
// No image, or one that is empty or has a side above 65535, raises KivImageException before anything is
// written.
class TGIFFrameStore;

class TKivWriterGIF : public TKivCustomImageWriter {
 public:
  TKivWriterGIF();
  ~TKivWriterGIF() override;

  // For ImageWrite and ImagesWrite. A sequence of frames brings its own durations and loop count.
  uint16_t DefaultDelay = 10;  // In hundredths of a second.
  uint16_t RepeatCount = 0;    // After the first play; 0 is for ever.

  // Whether pixels with an alpha below 32767 become transparent. Otherwise alpha is ignored.
  bool UseTransparency = true;

  // Writes the images as the frames of one file. Those beyond the end of `delays` take DefaultDelay.
  void ImagesWrite(TStream& stream, std::span<const TKivCustomImage* const> images,
                   std::span<const uint16_t> delays = {});

  bool TakesNarrowImages() const override { return true; }
  TKivFrameKinds FrameKinds() const override { return {fkAnimation}; }
  int64_t PixelsHeld() const override;
  void CheckImageSize(TKivImageSize size) const override;

 protected:
  void InternalWrite(TStream& stream, const TKivCustomImage& image) override;
  void InternalBeginFrames(TStream& stream, const TKivFramesInfo& info) override;
  void InternalWriteFrame(TStream& stream, const TKivCustomImage& image, const TKivFrameInfo& info) override;
  void InternalEndFrames(TStream& stream) override;

 private:
  // Frames are kept in a compact form until the file is written, since one table serves them all.
  std::unique_ptr<TGIFFrameStore> FFrames;
  std::vector<uint16_t> FDelays;
};

bool RegisterGIFWriter();
inline const bool GIFWriterRegistered = RegisterGIFWriter();

}  // namespace kiv
