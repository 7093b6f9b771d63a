#include "vp8/residuals.h"

#include "lanes.h"

namespace kiv::vp8 {
namespace {

using TFour = std::array<int, 4>;

TFour WalshHadamard(int in0, int in1, int in2, int in3) {
  return {(in0 + in3) + (in1 + in2), (in0 - in3) + (in1 - in2), (in0 + in3) - (in1 + in2),
          (in0 - in3) - (in1 - in2)};
}

// Times the square root of 2, and the cosine or the sine of an eighth of pi. Hostile input needs 64 bits.
int Mul1(int64_t value) { return static_cast<int>(value + (value * 20091 >> 16)); }
int Mul2(int64_t value) { return static_cast<int>(value * 35468 >> 16); }

TFour InverseDCT(int in0, int in1, int in2, int in3) {
  const int outer = Mul1(in1) + Mul2(in3);
  const int inner = Mul2(in1) - Mul1(in3);
  return {(in0 + in2) + outer, (in0 - in2) + inner, (in0 - in2) - inner, (in0 + in2) - outer};
}

// Transforms the columns and then the rows, and divides by 8. `store` is given each position and its value.
template <auto Transform, class TStore>
void TransformBlock(const TCoefficients& in, int rounding, const TStore& store) {
  std::array<TFour, 4> columns;
  for (int x = 0; x < 4; ++x) columns[x] = Transform(in[x], in[4 + x], in[8 + x], in[12 + x]);
  for (int y = 0; y < 4; ++y) {
    const TFour row = Transform(columns[0][y] + rounding, columns[1][y], columns[2][y], columns[3][y]);
    for (int x = 0; x < 4; ++x) store(4 * y + x, row[x] >> 3);
  }
}

// Adds eight values, of which none is near the limits of a lane, to four samples in each of two rows.
void AddToTwoRows(TLanes residual, uint8_t* samples, ptrdiff_t stride) {
  uint8_t both[LaneCount];
  std::memcpy(both, samples, 4);
  std::memcpy(both + 4, samples + stride, 4);
  StoreLanes(both, LoadLanes(both) + residual);
  std::memcpy(samples, both, 4);
  std::memcpy(samples + stride, both + 4, 4);
}

}  // namespace

void InverseWalshHadamard(const TCoefficients& y2, TCoefficients* blocks) {
  TransformBlock<WalshHadamard>(y2, 3, [=](int i, int value) { blocks[i][0] = static_cast<int16_t>(value); });
}

void AddResidual(const TMacroblock& macroblock, int block, uint8_t* samples, ptrdiff_t stride) {
  const TCoefficients& coefficients = macroblock.Blocks[block];
  if (macroblock.BlocksWithAC >> block & 1) {
    TransformBlock<InverseDCT>(coefficients, 4, [=](int i, int value) {
      uint8_t& sample = samples[i / 4 * stride + i % 4];
      sample = Clip255(sample + value);
    });
  } else if (macroblock.CodedBlocks >> block & 1) {
    const TLanes constant = Splat((coefficients[0] + 4) >> 3);
    AddToTwoRows(constant, samples, stride);
    AddToTwoRows(constant, samples + 2 * stride, stride);
  }
}

}  // namespace kiv::vp8
