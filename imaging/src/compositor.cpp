/*
 * Plays an animation onto one canvas that lasts from frame to frame. Each call of Add first undoes
 * the frame before it as that frame's disposal asks, then saves the pixels it may have to give
 * back, draws the new frame and copies the canvas to the output. The rectangle, disposal and saved
 * bytes of the last frame are the state that links one call to the next, so frames must come in
 * playing order, and Reset starts afresh.
 */
#include <kiv/imaging/kivimagelist.h>

#include <algorithm>

#include <kiv/core/arithmetic.h>

namespace kiv {
namespace {

// `source` drawn over `destination`, in bytes of RGBA: what drawing them in 16 bits narrows to.
void AlphaOverBytes(const uint8_t* source, uint8_t* destination) {
  // Full alpha replaces the pixel and zero alpha leaves it as it is, so only values in between pay
  // for the blend in 16 bits.
  if (source[3] == 255) {
    std::copy_n(source, 4, destination);
  } else if (source[3] != 0) {
    const TKivColor color =
        AlphaOver(ColorFromBytes(source[0], source[1], source[2], source[3]),
                  ColorFromBytes(destination[0], destination[1], destination[2], destination[3]));
    destination[0] = NarrowChannel(color.Red);
    destination[1] = NarrowChannel(color.Green);
    destination[2] = NarrowChannel(color.Blue);
    destination[3] = NarrowChannel(color.Alpha);
  }
}

// The bytes of one pixel of `color` in `format`.
std::vector<uint8_t> PixelBytesOf(TKivColor color, TKivPixelFormat format) {
  // Going through an image of one pixel leaves the conversion to SetColor, so Fill can copy bytes
  // without knowing the layout.
  TKivMemoryImage pixel;
  pixel.SetSize(1, 1, format);
  pixel.SetColor(0, 0, color);
  return {pixel.Bytes().begin(), pixel.Bytes().end()};
}

}  // namespace

TKivFrameCompositor::TKivFrameCompositor(int width, int height, TKivColor background, TKivPixelFormat format)
    : FBackground(background) {
  // Add relies on this: it blends pfRGBA8 as bytes, and takes every other canvas to have rows of
  // TKivColor.
  if (format != pfColor16 && format != pfRGBA8)
    throw KivImageException("A canvas is in pfColor16 or pfRGBA8, which have alpha");
  FCanvas.SetSize(width, height, format);
  if (background != colTransparent) Reset();
}

void TKivFrameCompositor::Reset() {
  FCanvas.Fill(FBackground);
  // Without this, the next Add would apply the disposal of a frame that is no longer on the
  // canvas.
  FPreviousDisposal = fdNone;
}

TKivPixelRect TKivFrameCompositor::Clip(TKivPixelRect rect) const {
  rect = {std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, FCanvas.Width()),
          std::min(rect.Bottom, FCanvas.Height())};
  // A rectangle beside the canvas would have a negative width: Left 12 on a canvas 10 wide gives
  // 10 - 12. CanvasRow would turn that into a huge size, so it is replaced here.
  return rect.Left < rect.Right && rect.Top < rect.Bottom ? rect : TKivPixelRect();
}

// The rectangle must have been through Clip, since subspan does not check its bounds.
std::span<uint8_t> TKivFrameCompositor::CanvasRow(TKivPixelRect clipped, int y) {
  const size_t pixelBytes = BytesPerPixel(FCanvas.PixelFormat());
  return FCanvas.ByteRow(y).subspan(clipped.Left * pixelBytes, (clipped.Right - clipped.Left) * pixelBytes);
}

void TKivFrameCompositor::Fill(TKivPixelRect rect, TKivColor color) {
  rect = Clip(rect);
  const std::vector<uint8_t> pixel = PixelBytesOf(color, FCanvas.PixelFormat());
  for (int y = rect.Top; y < rect.Bottom; ++y) {
    const std::span<uint8_t> row = CanvasRow(rect, y);
    for (size_t i = 0; i < row.size(); i += pixel.size()) std::ranges::copy(pixel, &row[i]);
  }
}

// Packs the rows without gaps, in the order in which DisposeOfPrevious looks them up.
void TKivFrameCompositor::Save(TKivPixelRect clipped) {
  FSaved.clear();
  for (int y = clipped.Top; y < clipped.Bottom; ++y) {
    const std::span<uint8_t> row = CanvasRow(clipped, y);
    FSaved.insert(FSaved.end(), row.begin(), row.end());
  }
}

void TKivFrameCompositor::DisposeOfPrevious() {
  if (FPreviousDisposal == fdBackground) Fill(FPreviousRect, FBackground);
  if (FPreviousDisposal != fdPrevious) return;
  for (int y = FPreviousRect.Top; y < FPreviousRect.Bottom; ++y) {
    const std::span<uint8_t> row = CanvasRow(FPreviousRect, y);
    // With 3 pixels of 4 bytes to a row, the third row starts at byte 24. This holds only while
    // FPreviousRect is the rectangle that Save was given.
    std::copy_n(&FSaved[(y - FPreviousRect.Top) * row.size()], row.size(), row.begin());
  }
}

void TKivFrameCompositor::Add(const TKivCustomImage& frame, const TKivFrameInfo& info,
                              TKivCustomImage* output) {
  // The copy has the canvas's format, so the inner call passes this branch by. It must come before
  // any change to the canvas, or the disposal would run twice.
  if (frame.PixelFormat() != FCanvas.PixelFormat()) {
    TKivMemoryImage copy;
    copy.SetSize(frame.Width(), frame.Height(), FCanvas.PixelFormat());
    std::vector<TKivColor> buffer;
    for (int y = 0; y < frame.Height(); ++y) {
      const std::span<const TKivColor> row = frame.ColorRow(y, buffer);
      for (int x = 0; x < frame.Width(); ++x) copy.SetColor(x, y, row[x]);
    }
    return Add(copy, info, output);
  }
  // Has to precede Save, which must see the canvas without the previous frame, and the lines that
  // overwrite FPreviousRect and FPreviousDisposal.
  DisposeOfPrevious();
  // The sum is made in 64 bits, as an offset near the largest int would overflow before it could
  // be clipped.
  const TKivPixelRect rect = Clip({info.Left, info.Top, Saturate<int>(int64_t{info.Left} + frame.Width()),
                                   Saturate<int>(int64_t{info.Top} + frame.Height())});
  if (info.Disposal == fdPrevious) Save(rect);
  FPreviousRect = rect;
  FPreviousDisposal = info.Disposal;

  const size_t pixelBytes = BytesPerPixel(FCanvas.PixelFormat());
  for (int y = rect.Top; y < rect.Bottom; ++y) {
    const std::span<uint8_t> target = CanvasRow(rect, y);
    // Skips what was clipped off at the left: with info.Left at -5, rect.Left is 0 and the row
    // starts at the frame's pixel 5.
    const std::span<const uint8_t> source =
        frame.ByteRow(y - info.Top).subspan((rect.Left - info.Left) * pixelBytes, target.size());
    if (info.Blend != fbAlphaOver) {
      std::ranges::copy(source, target.begin());
    } else if (FCanvas.PixelFormat() == pfRGBA8) {
      for (size_t i = 0; i < target.size(); i += 4) AlphaOverBytes(&source[i], &target[i]);
    } else {
      // The canvas row is both input and result. `above` may run on past the clipped right edge,
      // but transform stops at the shorter range.
      const std::span<TKivColor> pixels = FCanvas.Row(y).subspan(rect.Left, rect.Right - rect.Left);
      const std::span<const TKivColor> above = frame.Row(y - info.Top).subspan(rect.Left - info.Left);
      std::ranges::transform(pixels, above, pixels.begin(),
                             [](TKivColor below, TKivColor top) { return AlphaOver(top, below); });
    }
  }

  // Without an output the canvas still advances, so a caller can skip frames and later ones still
  // come out right.
  if (output == nullptr) return;
  output->SetSize(FCanvas.Width(), FCanvas.Height(), FCanvas.PixelFormat());
  std::ranges::copy(FCanvas.Bytes(), output->Bytes().begin());
}

}  // namespace kiv
