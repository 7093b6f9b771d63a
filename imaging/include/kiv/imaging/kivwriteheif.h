// Including this header registers the writers for which libheif has an encoder: that for "heic", "heif" and
// "hif", and that for "avif".

#pragma once

#include <memory>

#include <kiv/image/codec.h>
#include <kiv/imaging/heifshared.h>

namespace kiv {

// Writes one image or several, with 8 bits to a channel and their "icc", "exif" and "xmp" blobs. Raises
// KivImageException if libheif or its encoder is missing, and if it makes an AV1 image with a side below 16
// that would not decode at its own size, as some versions do. A lossy image goes to the encoder as YCbCr of
// full range, with the weights of BT.601 and chroma at half resolution.
class TKivWriterHEIF : public TKivCustomImageWriter {
 public:
  TKivWriterHEIF();
  ~TKivWriterHEIF() override;

  THEIFCompression Compression = hcHEVC;
  int Quality = 90;       // From 0 to 100.
  bool Lossless = false;  // The conversion to YCbCr still rounds.
  bool SaveAlpha = true;  // For images with a translucent pixel.

  bool TakesNarrowImages() const override { return true; }
  TKivFrameKinds FrameKinds() const override { return {fkImage}; }

 protected:
  void InternalWrite(TStream& stream, const TKivCustomImage& image) override;
  void InternalBeginFrames(TStream& stream, const TKivFramesInfo& info) override;
  void InternalWriteFrame(TStream& stream, const TKivCustomImage& image, const TKivFrameInfo& info) override;
  void InternalEndFrames(TStream& stream) override;

 private:
  class TFile;

  std::unique_ptr<TFile> FFile;
};

class TKivWriterAVIF : public TKivWriterHEIF {
 public:
  TKivWriterAVIF() { Compression = hcAV1; }
};

bool RegisterHEIFWriters();
inline const bool HEIFWritersRegistered = RegisterHEIFWriters();

}  // namespace kiv
