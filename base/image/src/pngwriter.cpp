/*
 * Encodes an image through libpng as RGB, with or without alpha, in 8 or 16 bits a channel. The
 * header fields come first, then metadata and resolution, since png_write_info sends them out
 * ahead of the rows. A row whose memory already has the file's layout goes out as it is; others
 * are packed one by one into a shared buffer.
 */
#include <kiv/image/png.h>

#include <kiv/core/arithmetic.h>

#include "pngsession.h"

namespace kiv {
namespace {

void PutMetadata(TPNGSession& session, const TKivCustomImage& image) {
  // libpng copies these, but its declarations want them writable.
  const TByteSpan icc = image.GetMetadata(MetadataICC);
  TBytes exif = ToBytes(image.GetMetadata(MetadataExif));
  std::string xmp(AsText(image.GetMetadata(MetadataXMP)));
  std::string keyword(PNGXMPKeyword);
  const png_text text{.compression = PNG_ITXT_COMPRESSION_NONE, .key = keyword.data(), .text = xmp.data()};

  // The buffers are made outside this call, because a long jump out of it would skip their
  // destructors.
  session.Run([&] {
    png_structp png = session.Png();
    png_infop info = session.Info();
    if (!icc.empty())
      png_set_iCCP(png, info, PNGICCName.data(), 0, icc.data(), Saturate<uint32_t>(icc.size()));
    if (!exif.empty()) png_set_eXIf_1(png, info, Saturate<uint32_t>(exif.size()), exif.data());
    if (!xmp.empty()) png_set_text(png, info, &text, 1);
  });
}

void PutResolution(const TPNGSession& session, const TKivResolution& resolution) {
  // Indexed by the unit, so the order must follow its enumerators. 254 pixels an inch become 254 *
  // 100 / 2.54 = 10000 a metre.
  constexpr double UnitsPerMeter[] = {1, 100 / 2.54, 100};
  const int x = Round(resolution.X * UnitsPerMeter[resolution.Unit]);
  const int y = Round(resolution.Y * UnitsPerMeter[resolution.Unit]);
  // A resolution that is unset or rounds to zero writes no chunk.
  if (x <= 0 || y <= 0) return;
  png_set_pHYs(session.Png(), session.Info(), x, y,
               resolution.Unit == ruNone ? PNG_RESOLUTION_UNKNOWN : PNG_RESOLUTION_METER);
}

// A row of 8 bits a channel that has the layout of the file is written from the image itself.
bool StoresFileRows(const TKivCustomImage& image, bool useAlpha, bool wordSized) {
  return !wordSized && image.PixelFormat() == (useAlpha ? pfRGBA8 : pfRGB8);
}

void PackNarrowRow(std::span<const uint8_t> row, size_t bytesPerPixel, bool useAlpha, bool wordSized,
                   uint8_t* out) {
  for (size_t i = 0; i < row.size(); i += bytesPerPixel) {
    for (size_t channel = 0; channel < (useAlpha ? 4u : 3u); ++channel) {
      // An RGB row has no fourth channel, so the alpha asked for is opaque. An RGBA row written
      // without alpha just skips its fourth byte.
      const uint8_t value = channel < bytesPerPixel ? row[i + channel] : 255;
      *out++ = value;
      // Doubling the byte widens it exactly: 0x12 becomes 0x1212, which is 0x12 * 257.
      if (wordSized) *out++ = value;
    }
  }
}

void PackRow(std::span<const TKivColor> row, bool useAlpha, bool wordSized, uint8_t* out) {
  const auto put = [&](uint16_t channel) {
    *out++ = NarrowChannel(channel);
    if (wordSized) *out++ = static_cast<uint8_t>(channel);
  };
  for (const TKivColor color : row) {
    put(color.Red);
    put(color.Green);
    put(color.Blue);
    if (useAlpha) put(color.Alpha);
  }
}

}  // namespace

void TKivWriterPNG::InternalWrite(TStream& stream, const TKivCustomImage& image) {
  if (image.IsEmpty()) throw PNGImageException("Cannot write an empty PNG image");
  const bool useAlpha = AlwaysAlpha || image.HasTranslucentPixel();
  TPNGSession session(stream, TPNGSession::TDirection::Write);
  png_structp png = session.Png();
  session.Run([&] {
    png_set_IHDR(png, session.Info(), image.Width(), image.Height(), WordSized ? 16 : 8,
                 useAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  });
  PutMetadata(session, image);
  PutResolution(session, image.Resolution);

  const bool direct = StoresFileRows(image, useAlpha, WordSized);
  // The row size is known once png_set_IHDR has run: 100 RGBA pixels of 16 bits take 800 bytes.
  TBytes row(direct ? 0 : png_get_rowbytes(png, session.Info()));
  // The next call packs over the same buffer. That is fine because png_write_row copies the row
  // before it works on it.
  const auto fileRow = [&](int y) {
    if (direct) return image.ByteRow(y).data();
    if (image.PixelFormat() == pfColor16) {
      PackRow(image.Row(y), useAlpha, WordSized, row.data());
    } else {
      PackNarrowRow(image.ByteRow(y), BytesPerPixel(image.PixelFormat()), useAlpha, WordSized, row.data());
    }
    return static_cast<const uint8_t*>(row.data());
  };
  session.Run([&] {
    png_write_info(png, session.Info());
    for (int y = 0; y < image.Height(); ++y) png_write_row(png, fileRow(y));
    // The metadata went out with png_write_info, so no info is passed for chunks behind the
    // pixels.
    png_write_end(png, nullptr);
  });
}

}  // namespace kiv
