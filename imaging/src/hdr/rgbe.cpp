/*
 * Converts pixels of three 8-bit mantissas with a shared exponent to 16-bit colours and back,
 * without keeping alpha.
 */
#include <kiv/imaging/hdrshared.h>

#include <algorithm>
#include <cmath>

#include <kiv/core/arithmetic.h>

namespace kiv {
namespace {

constexpr int ExponentBias = 128;
constexpr int MantissaBits = 8;

}  // namespace

uint16_t ValueToWord(double value) { return Round<uint16_t>(value * 0xFFFF); }

TKivColor RGBEToColor(TRGBE pixel) {
  if (pixel[3] == 0) return colBlack;
  // For 128, 128, 128, 129 the unit is 2^-7, so each component is 1.0, or 65535.
  const double unit = std::ldexp(1.0, pixel[3] - ExponentBias - MantissaBits);
  return {ValueToWord(pixel[0] * unit), ValueToWord(pixel[1] * unit), ValueToWord(pixel[2] * unit),
          AlphaOpaque};
}

TRGBE ColorToRGBE(TKivColor color) {
  const double brightest = std::max({color.Red, color.Green, color.Blue}) / 65535.0;
  if (brightest == 0) return {};
  int exponent = 0;
  // The fraction from frexp is at least 0.5 and below 1, so the brightest mantissa lands in 128 to
  // 255.
  const double scale = std::frexp(brightest, &exponent) * (1 << MantissaBits) / brightest / 65535;
  return {Trunc<uint8_t>(color.Red * scale), Trunc<uint8_t>(color.Green * scale),
          Trunc<uint8_t>(color.Blue * scale), static_cast<uint8_t>(exponent + ExponentBias)};
}

}  // namespace kiv
