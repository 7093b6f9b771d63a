// Including this header registers the writer for "hdr".

#pragma once

#include <kiv/image/codec.h>

namespace kiv {

// Writes a Radiance RGBE picture, whose values reach up to 1. Alpha is dropped.
class TKivWriterHDR : public TKivCustomImageWriter {
 public:
  // Whether scanlines have runs, which the format allows for widths of 8 to 32767.
  bool RunLength = true;

 protected:
  void InternalWrite(TStream& stream, const TKivCustomImage& image) override;
};

bool RegisterHDRWriter();
inline const bool HDRWriterRegistered = RegisterHDRWriter();

}  // namespace kiv
