#include "vp8/residuals.h"

#include "lanes.h"

namespace kiv::vp8 {
namespace {

using TFour = std::array<int, 4>;

TFour WalshHadamard(int in0, int in1, int in2, int in3) {
  return {(in0 + in3) + (in1 + in2), (in0 - in3) + (in1 - in2), (in0 + in3) - (in1 + in2),
          (in0 - in3) - (in1 - in2)};
}

// Four columns or rows of a block at once.
using TQuad = int32_t __attribute__((vector_size(16)));
using TShortQuad = int16_t __attribute__((vector_size(8)));

// Times the square root of 2, and the cosine or the sine of an eighth of pi: v * 20091 >> 16 and
// v * 35468 >> 16. The second pass sees values up to 2^17, whose products would not fit 32 bits, so each
// factor is split into a power of 2, taken by a shift, and a rest: v * 2^14 = (v >> 2) * 2^16 + (v & 3) *
// 2^14.
TQuad Mul1(TQuad value) { return value + (value >> 2) + (((value & 3) * 16384 + value * 3707) >> 16); }
TQuad Mul2(TQuad value) { return (value >> 1) + (((value & 1) * 32768 + value * 2700) >> 16); }

[[gnu::always_inline]] inline std::array<TQuad, 4> InverseDCT(TQuad in0, TQuad in1, TQuad in2, TQuad in3) {
  const TQuad outer = Mul1(in1) + Mul2(in3);
  const TQuad inner = Mul2(in1) - Mul1(in3);
  return {(in0 + in2) + outer, (in0 - in2) + inner, (in0 - in2) - inner, (in0 + in2) - outer};
}

std::array<TQuad, 4> Transposed(const std::array<TQuad, 4>& rows) {
  const TQuad low01 = __builtin_shufflevector(rows[0], rows[1], 0, 4, 1, 5);
  const TQuad high01 = __builtin_shufflevector(rows[0], rows[1], 2, 6, 3, 7);
  const TQuad low23 = __builtin_shufflevector(rows[2], rows[3], 0, 4, 1, 5);
  const TQuad high23 = __builtin_shufflevector(rows[2], rows[3], 2, 6, 3, 7);
  return {__builtin_shufflevector(low01, low23, 0, 1, 4, 5),
          __builtin_shufflevector(low01, low23, 2, 3, 6, 7),
          __builtin_shufflevector(high01, high23, 0, 1, 4, 5),
          __builtin_shufflevector(high01, high23, 2, 3, 6, 7)};
}

// The low 16 bits of each lane, as a signed value.
TQuad Wrapped(TQuad value) { return (value << 16) >> 16; }

// The columns, lane by lane, then the rows in the same way, and the result divided by 8 is added. Where
// `wrapping`, the sums of each pass are cut to 16 bits before they go on, as libwebp's decoder does (RFC
// 6386's own cuts those of the first pass); that tells only for coefficients near the limits of 16 bits,
// which damaged files give.
void AddInverseDCT(const TCoefficients& in, uint8_t* samples, ptrdiff_t stride, bool wrapping) {
  const auto row = [&](int y) {
    TShortQuad shorts;
    std::memcpy(&shorts, &in[4 * y], sizeof(shorts));
    return __builtin_convertvector(shorts, TQuad);
  };
  std::array<TQuad, 4> columns = Transposed(InverseDCT(row(0), row(1), row(2), row(3)));
  if (wrapping) {
    for (TQuad& column : columns) column = Wrapped(column);
  }
  std::array<TQuad, 4> rows = Transposed(InverseDCT(columns[0] + 4, columns[1], columns[2], columns[3]));
  if (wrapping) {
    for (TQuad& row : rows) row = Wrapped(row);
  }
#ifdef __SSE2__
  // Two rows at a time, saturated to 16 bits and then to bytes, which clips as the plain loop does.
  for (int y = 0; y < 4; y += 2) {
    uint8_t* const first = samples + y * stride;
    uint8_t both[LaneCount];
    std::memcpy(both, first, 4);
    std::memcpy(both + 4, first + stride, 4);
    const __m128i residual = _mm_packs_epi32(__m128i(rows[y] >> 3), __m128i(rows[y + 1] >> 3));
    const __m128i sums = _mm_adds_epi16(__m128i(LoadLanes(both)), residual);
    _mm_storeu_si64(both, _mm_packus_epi16(sums, sums));
    std::memcpy(first, both, 4);
    std::memcpy(first + stride, both + 4, 4);
  }
#else
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      uint8_t& sample = samples[y * stride + x];
      sample = Clip255(sample + (rows[y][x] >> 3));
    }
  }
#endif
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
    AddInverseDCT(coefficients, samples, stride, macroblock.WrappingBlocks >> block & 1);
  } else if (macroblock.CodedBlocks >> block & 1) {
    const TLanes constant = Splat((coefficients[0] + 4) >> 3);
    AddToTwoRows(constant, samples, stride);
    AddToTwoRows(constant, samples + 2 * stride, stride);
  }
}

}  // namespace kiv::vp8
