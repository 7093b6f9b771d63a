// JPEG, through libjpeg. Including this header registers the reader for "jpg" and "jpeg".

#pragma once

#include <kiv/image/codec.h>

namespace kiv {

class JPEGImageException : public KivImageException {
 public:
  using KivImageException::KivImageException;
};

// Reads baseline and progressive files in greyscale, YCbCr, RGB and CMYK into opaque pixels. Neither a colour
// profile nor the EXIF orientation is applied. A damaged file raises JPEGImageException, one that ends too
// soon EReadError.
class TKivReaderJPEG : public TKivCustomImageReader {
 public:
  TKivReaderJPEG() : TKivCustomImageReader("Not a JPEG image") {}

  static TKivImageSize InternalSize(TStream& stream);

 protected:
  bool InternalCheck(TStream& stream) override;
  void InternalRead(TStream& stream, TKivCustomImage& image) override;
};

bool RegisterJPEG();
inline const bool JPEGRegistered = RegisterJPEG();

}  // namespace kiv
