#include <kiv/imaging/kivimagelist.h>

#include <algorithm>

#include <kiv/core/arithmetic.h>

namespace kiv {

TKivFrameCompositor::TKivFrameCompositor(int width, int height, TKivColor background)
    : FCanvas(width, height), FBackground(background) {
  if (background != colTransparent) Reset();
}

void TKivFrameCompositor::Reset() {
  FCanvas.Fill(FBackground);
  FPreviousDisposal = fdNone;
}

TKivPixelRect TKivFrameCompositor::Clip(TKivPixelRect rect) const {
  rect = {std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, FCanvas.Width()),
          std::min(rect.Bottom, FCanvas.Height())};
  return rect.Left < rect.Right && rect.Top < rect.Bottom ? rect : TKivPixelRect();
}

std::span<TKivColor> TKivFrameCompositor::CanvasRow(TKivPixelRect clipped, int y) {
  return FCanvas.Row(y).subspan(clipped.Left, clipped.Right - clipped.Left);
}

void TKivFrameCompositor::Fill(TKivPixelRect rect, TKivColor color) {
  rect = Clip(rect);
  for (int y = rect.Top; y < rect.Bottom; ++y) std::ranges::fill(CanvasRow(rect, y), color);
}

void TKivFrameCompositor::Save(TKivPixelRect clipped) {
  FSaved.clear();
  for (int y = clipped.Top; y < clipped.Bottom; ++y) {
    const std::span<TKivColor> row = CanvasRow(clipped, y);
    FSaved.insert(FSaved.end(), row.begin(), row.end());
  }
}

void TKivFrameCompositor::DisposeOfPrevious() {
  if (FPreviousDisposal == fdBackground) Fill(FPreviousRect, FBackground);
  if (FPreviousDisposal != fdPrevious) return;
  for (int y = FPreviousRect.Top; y < FPreviousRect.Bottom; ++y) {
    const std::span<TKivColor> row = CanvasRow(FPreviousRect, y);
    std::copy_n(&FSaved[(y - FPreviousRect.Top) * row.size()], row.size(), row.begin());
  }
}

void TKivFrameCompositor::Add(const TKivCustomImage& frame, const TKivFrameInfo& info,
                              TKivCustomImage* output) {
  if (frame.PixelFormat() != pfColor16) return Add(frame.Widened(), info, output);
  DisposeOfPrevious();
  const TKivPixelRect rect = Clip({info.Left, info.Top, Saturate<int>(int64_t{info.Left} + frame.Width()),
                                   Saturate<int>(int64_t{info.Top} + frame.Height())});
  if (info.Disposal == fdPrevious) Save(rect);
  FPreviousRect = rect;
  FPreviousDisposal = info.Disposal;

  for (int y = rect.Top; y < rect.Bottom; ++y) {
    const std::span<TKivColor> target = CanvasRow(rect, y);
    const std::span<const TKivColor> source =
        frame.Row(y - info.Top).subspan(rect.Left - info.Left, target.size());
    if (info.Blend == fbAlphaOver) {
      std::ranges::transform(source, target, target.begin(), AlphaOver);
    } else {
      std::ranges::copy(source, target.begin());
    }
  }

  if (output == nullptr) return;
  output->SetSize(FCanvas.Width(), FCanvas.Height());
  std::ranges::copy(FCanvas.Pixels(), output->Pixels().begin());
}

}  // namespace kiv
