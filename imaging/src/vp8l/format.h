// What the decoder and the encoder both know of the lossless format.
//
// After its header, a stream has a list of transforms and an entropy-coded image. Such an image is a sequence
// of literal pixels, back references and colour cache indexes, written in a group of five prefix codes. The
// data of the transforms, and the map of which group codes which tile, are small entropy-coded images too.

#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include <kiv/core/format.h>
#include <kiv/imaging/kivwebpvp8l.h>

namespace kiv::vp8l {

inline constexpr uint8_t Signature = 0x2F;
inline constexpr size_t HeaderSize = 5;
inline constexpr int SideBits = 14;

inline void CheckSides(int width, int height) {
  if (std::min(width, height) < 1 || std::max(width, height) > VP8LMaxSide) {
    throw EWebPError(Format("A WebP image is 1 to %d pixels wide and high", VP8LMaxSide));
  }
}

enum TTransformKind : uint8_t { tkPredictor, tkColor, tkSubtractGreen, tkColorIndexing };

// The codes of a group. That for green also holds the length prefixes, and then the cache indexes.
enum TAlphabet : uint8_t { alGreen, alRed, alBlue, alAlpha, alDistance };
inline constexpr int AlphabetCount = 5;
inline constexpr int LiteralCount = 256;
inline constexpr int FirstCacheSymbol = LiteralCount + 24;
inline constexpr std::array<int, AlphabetCount> AlphabetSizes{FirstCacheSymbol, 256, 256, 256, 40};
inline constexpr int MaxCacheBits = 11;
inline constexpr int MaxAlphabetSize = FirstCacheSymbol + (1 << MaxCacheBits);

// The lengths of a code are themselves coded: the symbols up to 15 are lengths, and the other three repeat.
inline constexpr int MaxCodeLength = 15;
inline constexpr uint8_t FirstPreviousLength = 8;
inline constexpr std::array<uint8_t, 19> CodeLengthOrder{17, 18, 0, 1,  2,  3,  4,  5,  16, 6,
                                                         7,  8,  9, 10, 11, 12, 13, 14, 15};

struct TRepeatCode {
  uint8_t Symbol;
  int ExtraBits;
  int MinCount;
};
inline constexpr TRepeatCode RepeatPrevious{16, 2, 3};
inline constexpr TRepeatCode RepeatFewZeros{17, 3, 3};
inline constexpr TRepeatCode RepeatManyZeros{18, 7, 11};

// The first distance codes stand for pixels nearby: so many to the left, and so many rows up.
struct TNeighbor {
  int8_t X;
  int8_t Y;

  constexpr int Distance(int width) const { return Y * width + X; }
};
inline constexpr int NeighborCount = 120;
inline constexpr TNeighbor DistanceMap[NeighborCount] = {
    {0, 1},  {1, 0},  {1, 1},  {-1, 1}, {0, 2},  {2, 0},  {1, 2},  {-1, 2}, {2, 1},  {-2, 1}, {2, 2}, {-2, 2},
    {0, 3},  {3, 0},  {1, 3},  {-1, 3}, {3, 1},  {-3, 1}, {2, 3},  {-2, 3}, {3, 2},  {-3, 2}, {0, 4}, {4, 0},
    {1, 4},  {-1, 4}, {4, 1},  {-4, 1}, {3, 3},  {-3, 3}, {2, 4},  {-2, 4}, {4, 2},  {-4, 2}, {0, 5}, {3, 4},
    {-3, 4}, {4, 3},  {-4, 3}, {5, 0},  {1, 5},  {-1, 5}, {5, 1},  {-5, 1}, {2, 5},  {-2, 5}, {5, 2}, {-5, 2},
    {4, 4},  {-4, 4}, {3, 5},  {-3, 5}, {5, 3},  {-5, 3}, {0, 6},  {6, 0},  {1, 6},  {-1, 6}, {6, 1}, {-6, 1},
    {2, 6},  {-2, 6}, {6, 2},  {-6, 2}, {4, 5},  {-4, 5}, {5, 4},  {-5, 4}, {3, 6},  {-3, 6}, {6, 3}, {-6, 3},
    {0, 7},  {7, 0},  {1, 7},  {-1, 7}, {5, 5},  {-5, 5}, {7, 1},  {-7, 1}, {4, 6},  {-4, 6}, {6, 4}, {-6, 4},
    {2, 7},  {-2, 7}, {7, 2},  {-7, 2}, {3, 7},  {-3, 7}, {7, 3},  {-7, 3}, {5, 6},  {-5, 6}, {6, 5}, {-6, 5},
    {8, 0},  {4, 7},  {-4, 7}, {7, 4},  {-7, 4}, {8, 1},  {8, 2},  {6, 6},  {-6, 6}, {8, 3},  {5, 7}, {-5, 7},
    {7, 5},  {-7, 5}, {8, 4},  {6, 7},  {-6, 7}, {7, 6},  {-7, 6}, {8, 5},  {7, 7},  {-7, 7}, {8, 6}, {8, 7}};

constexpr int DivRoundUp(int value, int bits) { return (value + (1 << bits) - 1) >> bits; }

// With a palette of this size, 2 to the power of the result indexes share one pixel.
constexpr int PackingBits(size_t paletteSize) {
  return paletteSize <= 2 ? 3 : paletteSize <= 4 ? 2 : paletteSize <= 16 ? 1 : 0;
}

constexpr uint32_t CacheIndex(uint32_t pixel, int bits) { return pixel * 0x1E35A7BD >> (32 - bits); }

// The lowest `count` bits, of at most 16, in the opposite order.
constexpr uint32_t ReverseBits(uint32_t value, int count) {
  value = (value & 0x5555) << 1 | (value >> 1 & 0x5555);
  value = (value & 0x3333) << 2 | (value >> 2 & 0x3333);
  value = (value & 0x0F0F) << 4 | (value >> 4 & 0x0F0F);
  return ((value & 0xFF) << 8 | value >> 8) >> (16 - count);
}

// Gives each symbol whose length is not 0 its canonical code, with the bit that comes first lowest.
inline void CanonicalCodes(std::span<const uint8_t> lengths, std::span<uint16_t> codes) {
  std::array<uint32_t, MaxCodeLength + 1> counts{};
  for (const uint8_t length : lengths) ++counts[length];
  std::array<uint32_t, MaxCodeLength + 1> next{};
  for (int length = 2; length <= MaxCodeLength; ++length)
    next[length] = (next[length - 1] + counts[length - 1]) * 2;
  for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const uint8_t length = lengths[symbol];
    if (length != 0) codes[symbol] = static_cast<uint16_t>(ReverseBits(next[length]++, length));
  }
}

}  // namespace kiv::vp8l
