// PNG, through libpng. Including this header registers the reader and the writer for "png".

#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <kiv/image/codec.h>

namespace kiv {

inline constexpr std::array<uint8_t, 8> PNGSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The keyword of the text chunk that holds XMP, and the name that a colour profile is written under.
inline constexpr std::string_view PNGXMPKeyword = "XML:com.adobe.xmp";
inline constexpr std::string_view PNGICCName = "ICC profile";

class PNGImageException : public KivImageException {
 public:
  using KivImageException::KivImageException;
};

// Reads every colour type and depth, with the resolution and the "icc", "exif" and "xmp" blobs. Samples come
// as they are stored: neither gamma nor a colour profile is applied.
class TKivReaderPNG : public TKivCustomImageReader {
 public:
  TKivReaderPNG() : TKivCustomImageReader("Not a PNG image") {}

  static TKivImageSize InternalSize(TStream& stream);

 protected:
  bool InternalCheck(TStream& stream) override;
  void InternalRead(TStream& stream, TKivCustomImage& image) override;
};

// Writes RGB, or RGBA where a pixel is less than opaque, with the resolution and the same blobs. A colour
// profile that PNG does not allow for such an image is left out.
class TKivWriterPNG : public TKivCustomImageWriter {
 public:
  bool AlwaysAlpha = false;  // RGBA for an opaque image too.
  bool WordSized = false;    // 16 bits to a sample instead of 8.

  bool TakesNarrowImages() const override { return true; }

 protected:
  void InternalWrite(TStream& stream, const TKivCustomImage& image) override;
};

bool RegisterPNG();
inline const bool PNGRegistered = RegisterPNG();

}  // namespace kiv
