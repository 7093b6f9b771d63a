/*
 * Decodes a PNG stream through libpng, which writes its rows straight into the memory of the
 * image. The order is fixed: read the header, check the size it claims, size the image, read the
 * pixels, then take metadata and resolution. The format picked when sizing must match the
 * transformations that ReadPixels sets, or libpng could write past the end of a row.
 */
#include <kiv/image/png.h>

#include <algorithm>
#include <bit>

#include <kiv/core/arithmetic.h>
#include <kiv/core/format.h>

#include "pngsession.h"

namespace kiv {
namespace {

// Deflate spends at least two bits on a match of at most 258 bytes, so one byte yields at most 4 *
// 258 = 1032.
constexpr int64_t MaxDeflateRatio = 1032;

// Refuses a header that asks for more memory than the rest of the stream could fill.
void CheckSize(const TPNGSession& session, const TStream& stream) {
  const int64_t width = png_get_image_width(session.Png(), session.Info());
  const int64_t height = png_get_image_height(session.Png(), session.Info());
  if (width * height > MaxImagePixels) {
    throw PNGImageException(Format("A PNG image of %d by %d pixels is too large", width, height));
  }
  const int bits =
      png_get_bit_depth(session.Png(), session.Info()) * png_get_channels(session.Png(), session.Info());
  // For 1000 by 1000 pixels of 24 bits, 3000000 / 1032 = 2906 bytes must still be there.
  if (width * height * bits / 8 / MaxDeflateRatio > stream.Remaining()) {
    throw EReadError(Format("The stream is too short for a PNG image of %d by %d pixels", width, height));
  }
}

// The format that the image takes: that of TKivColor, or where the caller takes narrow images and the file
// has no more than 8 bits a channel, RGBA or, without alpha or a transparent colour, RGB in bytes.
TKivPixelFormat FormatOf(const TPNGSession& session, bool narrowImages) {
  png_structp png = session.Png();
  png_infop info = session.Info();
  if (!narrowImages || png_get_bit_depth(png, info) > 8) return pfColor16;
  // ReadPixels expands a tRNS chunk into an alpha channel, so such a file needs four bytes a pixel
  // as well.
  const bool hasAlpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                        png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  return hasAlpha ? pfRGBA8 : pfRGB8;
}

// Has libpng write its rows in the very layout of the image's format.
void ReadPixels(TPNGSession& session, TKivCustomImage& image) {
  session.Run([&] {
    png_structp png = session.Png();
    if (image.PixelFormat() == pfColor16) {
      png_set_expand_16(png);
      // Rows that have alpha by now are left as they are.
      png_set_add_alpha(png, AlphaOpaque, PNG_FILLER_AFTER);
      if constexpr (std::endian::native == std::endian::little) png_set_swap(png);
    } else {
      png_set_expand(png);
    }
    png_set_gray_to_rgb(png);
    // An interlaced file takes seven passes, others one. Each pass goes over the rows again and
    // adds pixels to what the earlier ones left there.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, session.Info());
    for (int pass = 0; pass < passes; ++pass) {
      for (int y = 0; y < image.Height(); ++y) png_read_row(png, image.ByteRow(y).data(), nullptr);
    }
    // Text and Exif chunks may also follow the pixels, so TakeMetadata has to run after this.
    png_read_end(png, session.Info());
  });
}

void TakeMetadata(png_structp png, png_infop info, TKivCustomImage& image) {
  png_charp name = nullptr;
  png_bytep data = nullptr;
  png_uint_32 size = 0;
  int compression = 0;
  if (png_get_iCCP(png, info, &name, &compression, &data, &size)) {
    image.SetMetadata(MetadataICC, TBytes(data, data + size));
  }
  if (png_get_eXIf_1(png, info, &size, &data)) image.SetMetadata(MetadataExif, TBytes(data, data + size));

  png_textp texts = nullptr;
  const int count = png_get_text(png, info, &texts, nullptr);
  for (const png_text& text : std::span(texts, count)) {
    if (text.key == PNGXMPKeyword) image.SetMetadata(MetadataXMP, ToBytes(text.text));
  }
}

// Without a pHYs chunk the zeros stay and the unit is ruNone. 5000 pixels a metre become 50 a
// centimetre.
TKivResolution ResolutionOf(png_structp png, png_infop info) {
  png_uint_32 x = 0;
  png_uint_32 y = 0;
  int unit = PNG_RESOLUTION_UNKNOWN;
  png_get_pHYs(png, info, &x, &y, &unit);
  if (unit == PNG_RESOLUTION_METER) return {ruPixelsPerCentimeter, x / 100.0, y / 100.0};
  return {ruNone, static_cast<double>(x), static_cast<double>(y)};
}

}  // namespace

bool TKivReaderPNG::InternalCheck(TStream& stream) {
  // A stream shorter than the signature leaves zeros here, which match no byte of it.
  std::array<uint8_t, PNGSignature.size()> start{};
  stream.ReadUpTo(start);
  return start == PNGSignature;
}

// Reads the size without libpng: the signature takes 8 bytes and the chunk length 4, then come the
// name at 12, the width at 16 and the height at 20.
TKivImageSize TKivReaderPNG::InternalSize(TStream& stream) {
  std::array<uint8_t, 24> start{};
  if (stream.ReadUpTo(start) < start.size()) return {};
  if (!AsText(start).starts_with(AsText(PNGSignature)) || AsText(start).substr(12, 4) != "IHDR") return {};
  return {Saturate<int>(LoadBE<uint32_t>(&start[16])), Saturate<int>(LoadBE<uint32_t>(&start[20]))};
}

void TKivReaderPNG::InternalRead(TStream& stream, TKivCustomImage& image) {
  TPNGSession session(stream, TPNGSession::TDirection::Read);
  png_structp png = session.Png();
  png_infop info = session.Info();
  session.Run([&] { png_read_info(png, info); });
  CheckSize(session, stream);

  image.SetUsePalette(png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE);
  SizeImage(image, static_cast<int>(png_get_image_width(png, info)),
            static_cast<int>(png_get_image_height(png, info)), FormatOf(session, NarrowImages));
  ReadPixels(session, image);
  TakeMetadata(png, info, image);
  image.Resolution = ResolutionOf(png, info);
}

}  // namespace kiv
