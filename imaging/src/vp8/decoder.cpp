// A key frame is decoded into planes of Y, U and V by three passes that follow each other a macroblock row
// apart: prediction needs its neighbours unfiltered, the loop filter changes three lines of the row above its
// own, and the conversion to RGB needs the chroma of the line below its own. So each row is filtered once the
// next is reconstructed, and converted once the next is filtered, while it is still in the caches; the
// planes keep only a window of rows around those three.

#include <kiv/imaging/kivwebpvp8.h>

#include "vp8/loopfilter.h"
#include "vp8/prediction.h"
#include "vp8/yuv.h"
#include "webp/pixelrows.h"

namespace kiv {

void VP8Decode(TByteSpan data, const TWebPRowSink& sink) {
  vp8::TFrameHeader header = vp8::ReadFrameHeader(data);
  vp8::TPlanes planes(header.Columns(), header.Rows());
  std::vector<vp8::TFilterStrength> strengths(header.Columns());
  std::vector<vp8::TFilterStrength> strengthsAbove(header.Columns());
  vp8::TMacroblockReader reader(header);
  vp8::TPixelConverter converter(planes, header.Width, header.Height, sink);
  for (int row = 0; row < header.Rows(); ++row) {
    planes.Expose(row);
    PrepareMargins(planes, row);
    for (int column = 0; column < header.Columns(); ++column) {
      const vp8::TMacroblock& macroblock = reader.Read(column, row);
      Reconstruct(macroblock, planes, column, row);
      strengths[column] = macroblock.Filter;
    }
    reader.EndRow(row);
    if (row > 0) FilterRow(planes, header.FilterType, strengthsAbove, row - 1);
    converter.ConvertUpTo(16 * (row - 1));
    std::swap(strengths, strengthsAbove);
  }
  FilterRow(planes, header.FilterType, strengthsAbove, header.Rows() - 1);
  converter.ConvertUpTo(header.Height);
}

TWebPPixels VP8Decode(TByteSpan data, int& width, int& height) {
  TWebPPixels pixels;
  VP8Decode(data, CollectInto(pixels));
  VP8ReadInfo(data, width, height);
  return pixels;
}

}  // namespace kiv
