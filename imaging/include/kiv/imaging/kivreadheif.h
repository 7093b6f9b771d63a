// If libheif is installed, including this header registers the reader for "heic", "heif" and "hif"; and for
// "avif" if it can decode AV1.

#pragma once

#include <memory>

#include <kiv/image/codec.h>
#include <kiv/imaging/heifshared.h>

namespace kiv {

// Reads HEIF and AVIF files, which must be the last thing in their stream, with the "icc", "exif" and "xmp"
// blobs. ImageRead gives the primary image; the frames are all top-level images, and the primary one has the
// name "primary". Without libheif, it recognises no file. With NarrowImages, an image of 8 bits comes in
// pfRGBA8, or in pfRGB8 if it has no alpha plane.
class TKivReaderHEIF : public TKivCustomImageReader {
 public:
  TKivReaderHEIF();
  ~TKivReaderHEIF() override;

  // Whether the file's own rotation, mirroring and cropping are applied. Where that turns the pixels, the
  // EXIF orientation, which only repeats it, then says upright; otherwise it stays as the file has it.
  bool ApplyTransformations = true;

 protected:
  bool InternalCheck(TStream& stream) override;
  void InternalRead(TStream& stream, TKivCustomImage& image) override;
  TKivFramesInfo InternalBeginFrames(TStream& stream) override;
  bool InternalReadFrame(TStream& stream, TKivCustomImage& image, TKivFrameInfo& info) override;
  void InternalEndFrames(TStream& stream) override;

 private:
  struct TSequence;

  std::unique_ptr<TSequence> FSequence;
};

bool RegisterHEIFReaders();
inline const bool HEIFReadersRegistered = RegisterHEIFReaders();

}  // namespace kiv
