// Eight samples at a time, in the vector types of g++ and clang. Arithmetic on them is portable as it stands;
// what the compilers have no operator for is here, with SSE2 where there is that and plain loops elsewhere.

#pragma once

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include <kiv/imaging/kivwebpvp8l.h>

namespace kiv {

inline constexpr int LaneCount = 8;

// A comparison gives -1 in the lanes where it holds, and 0 in the others.
using TLanes = int16_t __attribute__((vector_size(2 * LaneCount)));

constexpr uint8_t Clip255(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

inline TLanes Splat(int value) { return TLanes{} + static_cast<int16_t>(value); }
inline TLanes Min(TLanes a, TLanes b) { return a < b ? a : b; }
inline TLanes Max(TLanes a, TLanes b) { return a > b ? a : b; }
inline TLanes Clamp(TLanes value, int low, int high) { return Min(Max(value, Splat(low)), Splat(high)); }
inline TLanes Distance(TLanes a, TLanes b) { return Max(a - b, b - a); }

// The lower or the upper halves of two vectors, lane by lane in turn.
inline TLanes ZipLow(TLanes a, TLanes b) { return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11); }
inline TLanes ZipHigh(TLanes a, TLanes b) {
  return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}

// Swaps the rows and the columns of eight vectors.
inline void Transpose(TLanes* rows) {
  for (int round = 0; round < 3; ++round) {
    const TLanes zipped[] = {ZipLow(rows[0], rows[4]),  ZipHigh(rows[0], rows[4]), ZipLow(rows[1], rows[5]),
                             ZipHigh(rows[1], rows[5]), ZipLow(rows[2], rows[6]),  ZipHigh(rows[2], rows[6]),
                             ZipLow(rows[3], rows[7]),  ZipHigh(rows[3], rows[7])};
    for (int i = 0; i < LaneCount; ++i) rows[i] = zipped[i];
  }
}

// Eight bytes to lanes.
inline TLanes LoadLanes(const uint8_t* bytes) {
#ifdef __SSE2__
  return TLanes(_mm_unpacklo_epi8(_mm_loadu_si64(bytes), _mm_setzero_si128()));
#else
  return TLanes{bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]};
#endif
}

// Lanes to eight bytes, each clamped to 0 to 255.
inline void StoreLanes(uint8_t* bytes, TLanes lanes) {
#ifdef __SSE2__
  _mm_storeu_si64(bytes, _mm_packus_epi16(__m128i(lanes), __m128i(lanes)));
#else
  for (int i = 0; i < LaneCount; ++i) bytes[i] = Clip255(lanes[i]);
#endif
}

// Each lane, of 0 to 255, times `factor` and divided by 256.
inline TLanes MultHi(TLanes lanes, int16_t factor) {
#ifdef __SSE2__
  return TLanes(_mm_mulhi_epu16(_mm_slli_epi16(__m128i(lanes), 8), _mm_set1_epi16(factor)));
#else
  for (int i = 0; i < LaneCount; ++i) lanes[i] = static_cast<int16_t>(lanes[i] * factor >> 8);
  return lanes;
#endif
}

// WebPPixelToColor for a row.
inline void PixelsToColors(std::span<const uint32_t> pixels, TKivColor* colors) {
  size_t x = 0;
#ifdef __SSE2__
  // A byte beside itself is its 16-bit form, and the channels swap within each pixel.
  const auto widen = [](__m128i bytes) {
    const auto bgra = TLanes(bytes);
    return __m128i(__builtin_shufflevector(bgra, bgra, 2, 1, 0, 3, 6, 5, 4, 7));
  };
  for (; x + 4 <= pixels.size(); x += 4) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&pixels[x]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(colors + x), widen(_mm_unpacklo_epi8(bytes, bytes)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(colors + x + 2), widen(_mm_unpackhi_epi8(bytes, bytes)));
  }
#endif
  for (; x < pixels.size(); ++x) colors[x] = WebPPixelToColor(pixels[x]);
}

// 0xAARRGGBB as the bytes red, green, blue and alpha.
constexpr uint32_t PixelToRGBA(uint32_t pixel) {
  const uint32_t swapped = (pixel & 0xFF00FF00) | (pixel >> 16 & 0xFF) | (pixel & 0xFF) << 16;
  return std::endian::native == std::endian::little ? swapped : __builtin_bswap32(swapped);
}

// A row of pixels as red, green, blue and alpha, or without alpha.
inline void PixelsToRGBA(std::span<const uint32_t> pixels, uint8_t* bytes) {
  for (const uint32_t pixel : pixels) {
    const uint32_t rgba = PixelToRGBA(pixel);
    std::memcpy(bytes, &rgba, 4);
    bytes += 4;
  }
}
inline void PixelsToRGB(std::span<const uint32_t> pixels, uint8_t* bytes) {
  size_t x = 0;
#ifdef __SSE2__
  // Four pixels become twelve bytes: red and blue swap places in each word, each half closes the gap that
  // alpha leaves between its two pixels, and the upper half moves down beside the lower. Each store writes
  // four bytes more, which the next one overwrites; the last groups are left to the loop below.
  const __m128i greenAlpha = _mm_set1_epi32(static_cast<int>(0xFF00FF00));
  const __m128i low = _mm_set1_epi32(0xFF);
  const __m128i firstPixel = _mm_set1_epi64x(0xFFFFFF);
  const __m128i secondPixel = _mm_set1_epi64x(0xFFFFFF000000);
  const __m128i lowerHalf = _mm_set_epi32(0, 0, 0xFFFF, -1);
  const __m128i upperHalf = _mm_set_epi32(0, -1, static_cast<int>(0xFFFF0000), 0);
  for (; x + 6 <= pixels.size(); x += 4) {
    const __m128i argb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&pixels[x]));
    const __m128i rgba = _mm_or_si128(_mm_and_si128(argb, greenAlpha),
                                      _mm_or_si128(_mm_and_si128(_mm_srli_epi32(argb, 16), low),
                                                   _mm_slli_epi32(_mm_and_si128(argb, low), 16)));
    const __m128i pairs =
        _mm_or_si128(_mm_and_si128(rgba, firstPixel), _mm_and_si128(_mm_srli_epi64(rgba, 8), secondPixel));
    const __m128i packed =
        _mm_or_si128(_mm_and_si128(pairs, lowerHalf), _mm_and_si128(_mm_srli_si128(pairs, 2), upperHalf));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 3 * x), packed);
  }
#endif
  for (; x < pixels.size(); ++x) {
    const uint32_t rgba = PixelToRGBA(pixels[x]);
    std::memcpy(bytes + 3 * x, &rgba, 3);
  }
}

}  // namespace kiv
