// Arithmetic on the four channels of a pixel at once, and the predictors that are made of it.

#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "lanes.h"

namespace kiv::vp8l {

inline constexpr uint32_t OpaqueBlack = 0xFF000000;
inline constexpr int PredictorCount = 14;

constexpr uint32_t GreenOf(uint32_t pixel) { return pixel >> 8 & 0xFF; }

// Green in the places of red and blue.
constexpr uint32_t GreenAsRedAndBlue(uint32_t pixel) { return GreenOf(pixel) << 16 | GreenOf(pixel); }

// Both are modulo 256 in each channel. The top bits are done apart, so that no carry crosses over.
constexpr uint32_t AddPixels(uint32_t a, uint32_t b) {
  return ((a & 0x7F7F7F7F) + (b & 0x7F7F7F7F)) ^ ((a ^ b) & 0x80808080);
}

constexpr uint32_t SubPixels(uint32_t a, uint32_t b) {
  return ((a | 0x80808080) - (b & 0x7F7F7F7F)) ^ (~(a ^ b) & 0x80808080);
}

constexpr uint32_t Average2(uint32_t a, uint32_t b) { return (a & b) + ((a ^ b) >> 1 & 0x7F7F7F7F); }

constexpr int ColorDelta(uint8_t factor, uint8_t channel) {
  return static_cast<int8_t>(factor) * static_cast<int8_t>(channel) >> 5;
}

#ifdef __SSE2__
inline __m128i AsVector(uint32_t pixel) { return _mm_cvtsi32_si128(static_cast<int>(pixel)); }
inline TLanes ToLanes(uint32_t pixel) {
  return TLanes(_mm_unpacklo_epi8(AsVector(pixel), _mm_setzero_si128()));
}
inline uint32_t ToPixel(TLanes lanes) {
  return _mm_cvtsi128_si32(_mm_packus_epi16(__m128i(lanes), __m128i(lanes)));
}
inline int PixelDistance(uint32_t a, uint32_t b) {
  return _mm_cvtsi128_si32(_mm_sad_epu8(AsVector(a), AsVector(b)));
}
#else
inline TLanes ToLanes(uint32_t pixel) {
  uint8_t bytes[LaneCount]{};
  StoreLE<uint32_t>(bytes, pixel);
  return LoadLanes(bytes);
}

inline uint32_t ToPixel(TLanes lanes) {
  uint8_t bytes[LaneCount];
  StoreLanes(bytes, lanes);
  return LoadLE<uint32_t>(bytes);
}

inline int PixelDistance(uint32_t a, uint32_t b) {
  const TLanes distances = Distance(ToLanes(a), ToLanes(b));
  return distances[0] + distances[1] + distances[2] + distances[3];
}
#endif

inline uint32_t Select(uint32_t left, uint32_t top, uint32_t topLeft) {
  return PixelDistance(top, topLeft) < PixelDistance(left, topLeft) ? left : top;
}

inline uint32_t ClampAddSubtractFull(uint32_t a, uint32_t b, uint32_t c) {
  return ToPixel(ToLanes(a) + (ToLanes(b) - ToLanes(c)));
}

inline uint32_t ClampAddSubtractHalf(uint32_t a, uint32_t b) {
  return ToPixel(ToLanes(a) + (ToLanes(a) - ToLanes(b)) / 2);
}

// `top` points at the pixel above, whose two neighbours must be readable.
template <int Mode>
uint32_t Predict(uint32_t left, const uint32_t* top) {
  switch (Mode) {
    case 1:
      return left;
    case 2:
      return top[0];
    case 3:
      return top[1];
    case 4:
      return top[-1];
    case 5:
      return Average2(Average2(left, top[1]), top[0]);
    case 6:
      return Average2(left, top[-1]);
    case 7:
      return Average2(left, top[0]);
    case 8:
      return Average2(top[-1], top[0]);
    case 9:
      return Average2(top[0], top[1]);
    case 10:
      return Average2(Average2(left, top[-1]), Average2(top[0], top[1]));
    case 11:
      return Select(left, top[0], top[-1]);
    case 12:
      return ClampAddSubtractFull(left, top[0], top[-1]);
    case 13:
      return ClampAddSubtractHalf(Average2(left, top[0]), top[-1]);
    default:
      return OpaqueBlack;
  }
}

// The addresses of TRun<0>::Run to TRun<15>::Run: a loop for each mode, so that none chooses at every pixel.
template <template <int> class TRun>
inline constexpr auto RunsByMode = []<int... Modes>(std::integer_sequence<int, Modes...>) {
  return std::array{&TRun<Modes>::Run...};
}
(std::make_integer_sequence<int, 16>());

}  // namespace kiv::vp8l
