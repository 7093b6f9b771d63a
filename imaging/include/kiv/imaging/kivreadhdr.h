// Including this header registers the reader for "hdr".

#pragma once

#include <kiv/image/codec.h>

namespace kiv {

// Reads Radiance RGBE pictures in all eight orientations, flat or with either kind of runs. Values above 1
// are clamped. Damaged files raise KivImageException. Afterwards the stream stands behind the last scanline.
class TKivReaderHDR : public TKivCustomImageReader {
 public:
  TKivReaderHDR() : TKivCustomImageReader("Not a Radiance HDR image") {}

  static TKivImageSize InternalSize(TStream& stream);

 protected:
  bool InternalCheck(TStream& stream) override;
  void InternalRead(TStream& stream, TKivCustomImage& image) override;
};

bool RegisterHDRReader();
inline const bool HDRReaderRegistered = RegisterHDRReader();

}  // namespace kiv
