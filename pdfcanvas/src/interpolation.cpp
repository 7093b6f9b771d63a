/*
 * Stretches an image smoothly, one row of the result at a time. Every pixel is mixed from the two
 * nearest source rows and columns, weighted by nearness and by alpha. The source must have at
 * least one pixel.
 */
#include <kiv/pdfcanvas/interpolation.h>

#include <algorithm>

#include <kiv/core/arithmetic.h>

namespace kiv {
namespace {

// The two source pixels around the centre of a stretched one, and the share of the second.
struct TNeighbours {
  TNeighbours(int position, int stretchedSize, int sourceSize) {
    // Maps pixel centre to pixel centre. Stretching 2 pixels to 4, position 1 gives 0.25, so the
    // second neighbour has a quarter share; position 3 gives 1.25 and is clamped to 1.
    const double center =
        std::clamp((position + 0.5) * sourceSize / stretchedSize - 0.5, 0.0, sourceSize - 1.0);
    First = Trunc(center);
    Second = std::min(First + 1, sourceSize - 1);
    Share = center - First;
  }

  int First;
  int Second;
  double Share;
};

// Weighting by alpha keeps the colour of transparent pixels from bleeding in: opaque red mixed
// half and half with transparent black stays red, at half the alpha.
class TColorMix {
 public:
  void Add(TKivColor color, double share) {
    // The tiny term keeps the colour of wholly transparent areas, which dmOpaque shows.
    const double weight = share * (color.Alpha + 1e-3);
    FRed += weight * color.Red;
    FGreen += weight * color.Green;
    FBlue += weight * color.Blue;
    FWeight += weight;
  }

  TKivColor Color() const {
    // The four shares add up to 1, so the weight is never zero and is itself the mixed alpha, the
    // tiny term vanishing in the rounding.
    return {Round<uint16_t>(FRed / FWeight), Round<uint16_t>(FGreen / FWeight),
            Round<uint16_t>(FBlue / FWeight), Round<uint16_t>(FWeight)};
  }

 private:
  double FRed = 0, FGreen = 0, FBlue = 0, FWeight = 0;
};

}  // namespace

void TKivBilinearInterpolation::SampleRow(const TKivCustomImage& source, TKivImageSize size, TPoint start,
                                          std::span<TKivColor> row) const {
  const TNeighbours rows(start.Y, size.Height, source.Height());
  const std::span<const TKivColor> upper = source.Row(rows.First);
  const std::span<const TKivColor> lower = source.Row(rows.Second);
  int x = start.X;
  for (TKivColor& pixel : row) {
    const TNeighbours columns(x++, size.Width, source.Width());
    TColorMix mix;
    mix.Add(upper[columns.First], (1 - rows.Share) * (1 - columns.Share));
    mix.Add(upper[columns.Second], (1 - rows.Share) * columns.Share);
    mix.Add(lower[columns.First], rows.Share * (1 - columns.Share));
    mix.Add(lower[columns.Second], rows.Share * columns.Share);
    pixel = mix.Color();
  }
}

}  // namespace kiv
