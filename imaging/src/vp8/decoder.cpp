// A key frame is decoded in three passes over whole planes: prediction needs its neighbours unfiltered, and
// the conversion to RGB needs them filtered.

#include <kiv/imaging/kivwebpvp8.h>

#include "vp8/loopfilter.h"
#include "vp8/prediction.h"
#include "vp8/yuv.h"
#include "webp/pixelrows.h"

namespace kiv {

void VP8Decode(TByteSpan data, const TWebPRowSink& sink) {
  vp8::TFrameHeader header = vp8::ReadFrameHeader(data);
  const vp8::TPlanes planes(header.Columns(), header.Rows());
  std::vector<vp8::TFilterStrength> strengths;
  vp8::TMacroblockReader reader(header);
  for (int row = 0; row < header.Rows(); ++row) {
    PrepareMargins(planes, row);
    for (int column = 0; column < header.Columns(); ++column) {
      const vp8::TMacroblock& macroblock = reader.Read(column, row);
      Reconstruct(macroblock, planes, column, row);
      strengths.push_back(macroblock.Filter);
    }
    reader.EndRow(row);
  }
  FilterFrame(planes, header.FilterType, strengths);
  ConvertToPixels(planes, header.Width, header.Height, sink);
}

TWebPPixels VP8Decode(TByteSpan data, int& width, int& height) {
  TWebPPixels pixels;
  VP8Decode(data, CollectInto(pixels));
  VP8ReadInfo(data, width, height);
  return pixels;
}

}  // namespace kiv
