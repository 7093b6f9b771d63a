/*
 * Rebuilds the samples of a macroblock in the three planes: it predicts them from the lines above
 * and to the left, then adds the residuals. Luma goes either as one square or as 16 subblocks in
 * turn, and chroma as one square per plane. The predictors read outside the picture without
 * checks, so PrepareMargins must have run for a row before Reconstruct is called on it, and after
 * the row above was reconstructed. Macroblocks of a row go from left to right, as each reads the
 * samples of the one before.
 */
#include "vp8/prediction.h"

#include "lanes.h"
#include "vp8/residuals.h"

namespace kiv::vp8 {
namespace {

constexpr uint8_t AboveFrame = 127;
constexpr uint8_t LeftOfFrame = 129;

template <int Size>
void FillRows(uint8_t* samples, ptrdiff_t stride, const auto& valueOfRow) {
  for (int y = 0; y < Size; ++y) std::memset(samples + y * stride, valueOfRow(y), Size);
}

// The mean of the edges that exist.
template <int Size>
int EdgeDC(const uint8_t* samples, ptrdiff_t stride, bool hasAbove, bool hasLeft) {
  if (!hasAbove && !hasLeft) return 128;
  int above = 0;
  int left = 0;
  for (int i = 0; i < Size; ++i) {
    above += samples[i - stride];
    left += samples[i * stride - 1];
  }
  // An edge that is missing is replaced by the other, so the divisor stays the same: for Size 4
  // and a sum of 10 above alone, (10 + 10 + 4) / 8 = 3.
  return ((hasAbove ? above : left) + (hasLeft ? left : above) + Size) / (2 * Size);
}

template <int Size>
void PredictTrueMotion(uint8_t* samples, ptrdiff_t stride) {
  for (int x = 0; x < Size; x += LaneCount) {
    // Each sample is above + left - corner: 120 above, 90 at the left and a corner of 100 give
    // 110. The part without the left sample is the same for all rows.
    const TLanes slope = LoadLanes(samples + x - stride) - Splat(samples[-stride - 1]);
    for (int y = 0; y < Size; ++y) {
      // Lanes may be wider than the square, and storing them straight into the plane would then
      // overwrite samples to its right.
      uint8_t row[LaneCount];
      StoreLanes(row, slope + Splat(samples[y * stride - 1]));
      std::memcpy(samples + y * stride + x, row, std::min(Size, LaneCount));
    }
  }
}

// Predicts the square of a macroblock in one plane, and adds the residuals of its blocks.
template <int Size>
void ReconstructWhole(const TMacroblock& macroblock, TPredictionMode mode, int firstBlock,
                      const TPlane& plane, int column, int row) {
  uint8_t* samples = plane.At(Size * column, Size * row);
  const ptrdiff_t stride = plane.Stride();
  // Only this mode asks whether the edges exist; the others take the constants in the margins as
  // samples. The last branch takes any remaining mode as pmTrueMotion, so pmSubblocks must not
  // come here.
  if (mode == pmDC) {
    FillRows<Size>(samples, stride,
                   [dc = EdgeDC<Size>(samples, stride, row > 0, column > 0)](int) { return dc; });
  } else if (mode == pmHorizontal) {
    FillRows<Size>(samples, stride, [=](int y) { return samples[y * stride - 1]; });
  } else if (mode == pmVertical) {
    for (int y = 0; y < Size; ++y) std::memcpy(samples + y * stride, samples - stride, Size);
  } else {
    PredictTrueMotion<Size>(samples, stride);
  }

  constexpr int Side = Size / 4;
  // The mask keeps the 16 blocks of luma or the 4 of a chroma plane, and each round clears the
  // lowest bit. For chroma, i = 3 lies four lines down and four samples to the right.
  for (uint32_t coded = macroblock.CodedBlocks >> firstBlock & ((1 << Side * Side) - 1); coded != 0;
       coded &= coded - 1) {
    const int i = std::countr_zero(coded);
    AddResidual(macroblock, firstBlock + i, samples + 4 * (i / Side * stride + i % Side), stride);
  }
}

// The edge of a subblock is one line of samples: up its left side (1 to 4), through the corner (5) and along
// the top (6 to 13), with both ends repeated (0 and 14). Every directional mode fills the block with means
// from that line: Two(i) of the samples i and i + 1, or Three(i) of sample i, twice, and its neighbours.
constexpr uint8_t Two(int i) { return static_cast<uint8_t>(i); }
// Two(i) stays below 15 and Three(i) does not, so one byte holds both the kind of mean and its
// place. Three needs i from 1 to 13, since it reads a sample on either side.
constexpr uint8_t Three(int i) { return static_cast<uint8_t>(15 + i); }

// For the modes from pmVertical on.
// clang-format off
constexpr uint8_t DirectionalMeans[8][16] = {
    {Three(6), Three(7),  Three(8),  Three(9),   Three(6),  Three(7),  Three(8),  Three(9),
     Three(6), Three(7),  Three(8),  Three(9),   Three(6),  Three(7),  Three(8),  Three(9)},
    {Three(4), Three(4),  Three(4),  Three(4),   Three(3),  Three(3),  Three(3),  Three(3),
     Three(2), Three(2),  Three(2),  Three(2),   Three(1),  Three(1),  Three(1),  Three(1)},
    {Three(7), Three(8),  Three(9),  Three(10),  Three(8),  Three(9),  Three(10), Three(11),
     Three(9), Three(10), Three(11), Three(12),  Three(10), Three(11), Three(12), Three(13)},
    {Three(5), Three(6),  Three(7),  Three(8),   Three(4),  Three(5),  Three(6),  Three(7),
     Three(3), Three(4),  Three(5),  Three(6),   Three(2),  Three(3),  Three(4),  Three(5)},
    {Two(5),   Two(6),    Two(7),    Two(8),     Three(5),  Three(6),  Three(7),  Three(8),
     Three(4), Two(5),    Two(6),    Two(7),     Three(3),  Three(5),  Three(6),  Three(7)},
    {Two(6),   Two(7),    Two(8),    Two(9),     Three(7),  Three(8),  Three(9),  Three(10),
     Two(7),   Two(8),    Two(9),    Three(11),  Three(8),  Three(9),  Three(10), Three(12)},
    {Two(4),   Three(5),  Three(6),  Three(7),   Two(3),    Three(4),  Two(4),    Three(5),
     Two(2),   Three(3),  Two(3),    Three(4),   Two(1),    Three(2),  Two(2),    Three(3)},
    {Two(3),   Three(3),  Two(2),    Three(2),   Two(2),    Three(2),  Two(1),    Three(1),
     Two(1),   Three(1),  Two(0),    Two(0),     Two(0),    Two(0),    Two(0),    Two(0)}};
// clang-format on

template <TPredictionMode Mode>
void PredictDirectional(uint8_t* samples, ptrdiff_t stride, const uint8_t* aboveRight) {
  const uint8_t* left = samples - 1;
  const uint8_t* above = samples - stride;
  const int edge[] = {left[3 * stride], left[3 * stride], left[2 * stride], left[stride],  left[0],
                      above[-1],        above[0],         above[1],         above[2],      above[3],
                      aboveRight[0],    aboveRight[1],    aboveRight[2],    aboveRight[3], aboveRight[3]};
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) {
    const int mean = DirectionalMeans[Mode - pmVertical][i];
    // Three(6) is 21, and 21 % 15 = 6 is the first sample above. With a corner of 100, then 104
    // and 110, the mean is (100 + 208 + 110 + 2) >> 2 = 105.
    const int* at = edge + mean % Three(0);
    samples[i / 4 * stride + i % 4] = static_cast<uint8_t>(
        mean < Three(0) ? (at[0] + at[1] + 1) >> 1 : (at[-1] + 2 * at[0] + at[1] + 2) >> 2);
  }
}

using TSubblockPredictor = void (*)(uint8_t* samples, ptrdiff_t stride, const uint8_t* aboveRight);

// Indexed by TPredictionMode, so the order must follow the enum.
constexpr TSubblockPredictor SubblockPredictors[] = {
    [](uint8_t* samples, ptrdiff_t stride, const uint8_t*) {
      // Here the margins count as edges even at the border of the picture: the first subblock gets
      // (4 * 127 + 4 * 129 + 4) / 8 = 128.
      FillRows<4>(samples, stride, [dc = EdgeDC<4>(samples, stride, true, true)](int) { return dc; });
    },
    [](uint8_t* samples, ptrdiff_t stride, const uint8_t*) { PredictTrueMotion<4>(samples, stride); },
    PredictDirectional<pmVertical>,
    PredictDirectional<pmHorizontal>,
    PredictDirectional<pmLeftDown>,
    PredictDirectional<pmRightDown>,
    PredictDirectional<pmVerticalRight>,
    PredictDirectional<pmVerticalLeft>,
    PredictDirectional<pmHorizontalDown>,
    PredictDirectional<pmHorizontalUp>,
};

void ReconstructSubblocks(const TMacroblock& macroblock, uint8_t* origin, ptrdiff_t stride) {
  for (int i = 0; i < 16; ++i) {
    uint8_t* samples = origin + 4 * (i / 4 * stride + i % 4);
    // The macroblock to the right is not decoded yet, so the whole last column looks at the one above that.
    const uint8_t* aboveRight = i % 4 == 3 ? origin - stride + 16 : samples - stride + 4;
    // Prediction and residual alternate, because the next subblocks predict from the finished
    // samples of this one.
    SubblockPredictors[macroblock.SubblockModes[i]](samples, stride, aboveRight);
    AddResidual(macroblock, i, samples, stride);
  }
}

void PrepareMargins(const TPlane& plane, int top, int size) {
  // This covers the corner too, so it is 127 in the first row. In later rows the corner is the
  // left margin of the line above, 129.
  if (top == 0) std::memset(plane.At(-TPlane::Margin, -1), AboveFrame, plane.Stride());
  uint8_t* aboveRight = plane.At(plane.Width(), top - 1);
  // The last macroblock has no neighbour above and to the right, so its subblocks read the last
  // sample of that line, repeated. In the first row that sample is the 127 just written.
  std::memset(aboveRight, aboveRight[-1], TPlane::Margin);
  for (int y = top; y < top + size; ++y)
    std::memset(plane.At(-TPlane::Margin, y), LeftOfFrame, TPlane::Margin);
}

}  // namespace

void PrepareMargins(const TPlanes& planes, int row) {
  PrepareMargins(planes.Y, 16 * row, 16);
  PrepareMargins(planes.U, 8 * row, 8);
  PrepareMargins(planes.V, 8 * row, 8);
}

void Reconstruct(const TMacroblock& macroblock, const TPlanes& planes, int column, int row) {
  if (macroblock.LumaMode == pmSubblocks) {
    ReconstructSubblocks(macroblock, planes.Y.At(16 * column, 16 * row), planes.Y.Stride());
  } else {
    ReconstructWhole<16>(macroblock, macroblock.LumaMode, 0, planes.Y, column, row);
  }
  // Chroma is predicted whole even when luma has subblocks.
  ReconstructWhole<8>(macroblock, macroblock.ChromaMode, TMacroblock::FirstU, planes.U, column, row);
  ReconstructWhole<8>(macroblock, macroblock.ChromaMode, TMacroblock::FirstV, planes.V, column, row);
}

}  // namespace kiv::vp8
