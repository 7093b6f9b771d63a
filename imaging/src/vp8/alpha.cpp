// An alpha chunk is a byte that names a compression and a filter, and then the filtered plane: raw, or as the
// green channel of a lossless image stream.

#include <kiv/imaging/kivwebpvp8.h>

#include "lanes.h"
#include "webp/pixelrows.h"

namespace kiv {
namespace {

enum TAlphaFilter : uint8_t { afNone, afLeft, afAbove, afGradient };

// Adds its prediction to each value. `above` is empty for the first row.
void Unfilter(TAlphaFilter filter, TByteSpan above, std::span<uint8_t> row) {
  if (filter == afNone) return;
  if (!above.empty()) row[0] += above[0];
  uint8_t left = row[0];
  if (filter == afLeft || above.empty()) {
    for (size_t x = 1; x < row.size(); ++x) left = row[x] += left;
  } else if (filter == afAbove) {
    for (size_t x = 1; x < row.size(); ++x) row[x] += above[x];
  } else {
    for (size_t x = 1; x < row.size(); ++x) left = row[x] += Clip255(left + above[x] - above[x - 1]);
  }
}

void DecodeAlpha(TByteSpan data, int width, int height,
                 const std::function<void(int y, TByteSpan row)>& sink) {
  if (data.empty()) throw EWebPError("Empty ALPH chunk");
  const int compression = data[0] & 3;
  const auto filter = static_cast<TAlphaFilter>(data[0] >> 2 & 3);
  const int preprocessing = data[0] >> 4;  // With the reserved bits. Levels that were reduced stay so.
  if (compression > 1 || preprocessing > 1) throw EWebPError("Invalid ALPH chunk");
  data = data.subspan(1);

  TBytes above;
  TBytes row;
  const auto deliver = [&](int y) {
    Unfilter(filter, above, row);
    sink(y, row);
    above.swap(row);
  };
  if (compression == 1) {
    return VP8LDecodeImageStream(data, width, height, [&](int y, std::span<const uint32_t> pixels) {
      row.resize(width);
      std::ranges::transform(pixels, row.begin(),
                             [](uint32_t pixel) { return static_cast<uint8_t>(pixel >> 8); });
      deliver(y);
    });
  }
  if (data.size() < static_cast<size_t>(width) * height) throw EWebPError("Truncated ALPH chunk");
  for (int y = 0; y < height && width > 0; ++y, data = data.subspan(width)) {
    row.assign(data.begin(), data.begin() + width);
    deliver(y);
  }
}

}  // namespace

void WebPApplyAlpha(TByteSpan data, int width, int height, std::span<uint32_t> pixels) {
  CheckPixelCount(pixels.size(), width, height);
  DecodeAlpha(data, width, height, [&](int y, TByteSpan row) {
    uint32_t* pixel = &pixels[y * row.size()];
    for (size_t x = 0; x < row.size(); ++x) pixel[x] = (pixel[x] & 0xFFFFFF) | uint32_t{row[x]} << 24;
  });
}

void WebPApplyAlpha(TByteSpan data, TKivCustomImage& image) {
  if (image.PixelFormat() == pfRGB8) throw EWebPError("An image without alpha cannot take an ALPH chunk");
  DecodeAlpha(data, image.Width(), image.Height(), [&](int y, TByteSpan row) {
    if (image.PixelFormat() == pfRGBA8) {
      uint8_t* bytes = image.ByteRow(y).data();
      for (size_t x = 0; x < row.size(); ++x) bytes[4 * x + 3] = row[x];
      return;
    }
    const std::span<TKivColor> colors = image.Row(y);
    for (size_t x = 0; x < row.size(); ++x) colors[x].Alpha = WidenChannel(row[x]);
  });
}

}  // namespace kiv
