// Including this header registers the reader for "webp".

#pragma once

#include <optional>

#include <kiv/image/codec.h>
#include <kiv/imaging/kivimagelist.h>
#include <kiv/imaging/kivwebpvp8l.h>
#include <kiv/imaging/webpshared.h>

namespace kiv {

// Reads lossy and lossless stills and animations. The first frame gets the "icc", "exif" and "xmp" blobs. An
// animation's background is reported, but composite frames start from a transparent canvas. Damaged files
// raise EWebPError. Afterwards the stream stands behind the file. With NarrowImages, a still comes in
// pfRGBA8, or in pfRGB8 if it is lossy without alpha, and animation frames are decoded and composed in
// pfRGBA8.
class TKivReaderWebP : public TKivCustomImageReader {
 public:
  TKivReaderWebP();

  // Whether a still is turned upright by its EXIF orientation. Animations never are.
  bool ApplyOrientation = true;

  // The size of the canvas.
  static TKivImageSize InternalSize(TStream& stream);

 protected:
  bool InternalCheck(TStream& stream) override;
  void InternalRead(TStream& stream, TKivCustomImage& image) override;
  TKivFramesInfo InternalBeginFrames(TStream& stream) override;
  bool InternalReadFrame(TStream& stream, TKivCustomImage& image, TKivFrameInfo& info) override;
  void InternalEndFrames(TStream& stream) override;

 private:
  void StartSequence(TStream& stream);
  void ReadStructure(TStream& stream);
  void ReadExtendedHeader(TStream& stream);
  void ListAnimation(TStream& stream);
  void ListStill(TStream& stream);
  void ReadAnimationFrame(TStream& stream, const TWebPChunk& chunk, TKivCustomImage& image,
                          TKivFrameInfo& info);
  void Composite(TKivCustomImage& frame, TKivFrameInfo& info, bool isLast, TKivCustomImage& image);
  int64_t CanvasPixels() const;
  TKivPixelFormat FrameFormat() const;
  int64_t CanvasShare() const;  // What the canvas counts against MaxPixels.

  int64_t FEnd = 0;
  TWebPChunks FChunks;
  TWebPChunks FFrames;
  TKivFramesInfo FInfo;
  bool FAnimated = false;
  size_t FNextFrame = 0;
  bool FFirstOnly = false;  // For a single image: no frame follows the first.
  std::optional<TKivFrameCompositor> FCompositor;
  TKivMemoryImage FFrame;  // The frame being composed.
};

bool RegisterWebPReader();
inline const bool WebPReaderRegistered = RegisterWebPReader();

}  // namespace kiv
