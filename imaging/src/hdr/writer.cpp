/*
 * Writes an image as Radiance HDR: a text header, then the rows from y = 0 on as RGBE pixels.
 * InternalWrite converts one row at a time and either lets EncodeComponent pack its four
 * components one after another, or stores the pixels whole. The row and its encoded bytes live in
 * two buffers that are reused for the next row.
 */
#include <kiv/imaging/kivwritehdr.h>

#include <algorithm>

#include <kiv/core/format.h>
#include <kiv/image/handlers.h>
#include <kiv/imaging/hdrshared.h>

#include "hdr/format.h"

namespace kiv {
namespace {

// A run takes two bytes whatever its length, so a run of two would save nothing over literals.
constexpr size_t MinRun = 3;
constexpr size_t MaxRun = 127;

void EncodeComponent(std::span<const TRGBE> pixels, int component, TBytes& out) {
  const auto runAt = [&](size_t start) {
    const size_t limit = std::min(MaxRun, pixels.size() - start);
    size_t run = 1;
    while (run < limit && pixels[start + run][component] == pixels[start][component]) ++run;
    return run;
  };
  for (size_t x = 0; x < pixels.size();) {
    if (const size_t run = runAt(x); run >= MinRun) {
      out.push_back(static_cast<uint8_t>(hdr::MaxLiterals + run));
      out.push_back(pixels[x][component]);
      x += run;
    } else {
      // No run starts at x, so at least one literal is written. The values 7 7 9 9 9 give two
      // literals, then a run of three.
      size_t end = x + 1;
      while (end < std::min(x + hdr::MaxLiterals, pixels.size()) && runAt(end) < MinRun) ++end;
      out.push_back(static_cast<uint8_t>(end - x));
      for (; x < end; ++x) out.push_back(pixels[x][component]);
    }
  }
}

}  // namespace

void TKivWriterHDR::InternalWrite(TStream& stream, const TKivCustomImage& image) {
  stream.WriteText(
      Format("#?RADIANCE\nFORMAT=%s\n\n-Y %d +X %d\n", hdr::PixelFormat, image.Height(), image.Width()));
  std::vector<TRGBE> pixels(image.Width());
  TBytes scanline;
  for (int y = 0; y < image.Height(); ++y) {
    std::ranges::transform(image.Row(y), pixels.begin(), ColorToRGBE);
    if (RunLength && hdr::MayHaveRuns(pixels.size())) {
      // The two markers and the width are what tells a reader that runs follow.
      scanline.assign(2, hdr::RunsMarker);
      AppendBE<uint16_t>(scanline, static_cast<uint16_t>(pixels.size()));
      for (int component = 0; component < 4; ++component) EncodeComponent(pixels, component, scanline);
    } else {
      scanline.clear();
      for (const TRGBE& pixel : pixels) Append(scanline, pixel);
    }
    stream.WriteBuffer(scanline);
  }
}

bool RegisterHDRWriter() { return ImageHandlers().RegisterImageWriter<TKivWriterHDR>(hdr::TypeName, "hdr"); }

}  // namespace kiv
