/*
 * Writes pixels as literals and back references, in two passes over the same tokens. The prefix
 * codes stand before the pixels in the stream and depend on how often each symbol occurs, so the
 * first pass only counts and the second writes. Both go through one enumeration of symbols, which
 * keeps the counts in step with what is written.
 */
#include "vp8l/entropyencoder.h"

#include <bit>

#include "vp8l/codewriter.h"
#include "vp8l/format.h"
#include "vp8l/matchfinder.h"

namespace kiv::vp8l {
namespace {

struct TPrefixedValue {
  uint32_t Prefix;
  int ExtraBits = 0;
  uint32_t Extra = 0;
};

// The inverse of ReadPrefixedValue, for values from 1. For 11, rest is 10, or 1010 in binary: 2
// extra bits, prefix 6, and extra 2, which reads back as 8 + 2 + 1.
TPrefixedValue ValueToPrefix(uint32_t value) {
  const uint32_t rest = value - 1;
  if (rest < 4) return {rest};
  const int extraBits = static_cast<int>(std::bit_width(rest)) - 2;
  return {2 * (extraBits + 1) + (rest >> extraBits & 1), extraBits, rest & ((1u << extraBits) - 1)};
}

// Replaces each distance by its code: the lowest that the distance map has for it, if any.
void CodeDistances(TTokens& tokens, int width) {
  // The farthest neighbour, {8, 7}, is 7 * width + 8 away, so all of them fit. An entry of 0 means
  // no code.
  std::vector<uint8_t> codes(8 * width + 9);
  // Counts down so that the lowest code is written last and wins where several give one distance.
  for (uint8_t code = NeighborCount; code > 0; --code) {
    const int distance = DistanceMap[code - 1].Distance(width);
    if (distance > 0) codes[distance] = code;
  }
  for (auto& [length, value] : tokens) {
    // At width 100, distance 99 becomes code 4, and 5000 becomes 5120. The value of a literal is
    // its pixel and must stay.
    if (length != 0) value = value < codes.size() && codes[value] != 0 ? codes[value] : value + NeighborCount;
  }
}

// Calls `action(alphabet, value)` for the symbols of all tokens, in the order of the stream.
template <class TAction>
void ForEachSymbol(const TTokens& tokens, const TAction& action) {
  for (const auto [length, value] : tokens) {
    if (length == 0) {
      action(alGreen, {value >> 8 & 0xFF});
      action(alRed, {value >> 16 & 0xFF});
      action(alBlue, {value & 0xFF});
      action(alAlpha, {value >> 24});
    } else {
      TPrefixedValue lengthSymbol = ValueToPrefix(length);
      // The longest match, 4096, has prefix 23, and so takes the last symbol before
      // FirstCacheSymbol.
      lengthSymbol.Prefix += LiteralCount;
      action(alGreen, lengthSymbol);
      action(alDistance, ValueToPrefix(value));
    }
  }
}

}  // namespace

void WriteImage(TBitWriter& bits, std::span<const uint32_t> pixels, int width, bool isMain) {
  bits.WriteBits(0, 1);              // No colour cache.
  if (isMain) bits.WriteBits(0, 1);  // No map of groups.
  TTokens tokens = FindMatches(pixels, width);
  CodeDistances(tokens, width);

  std::array<std::array<uint32_t, FirstCacheSymbol>, AlphabetCount> frequencies{};
  ForEachSymbol(tokens,
                [&](TAlphabet alphabet, TPrefixedValue symbol) { ++frequencies[alphabet][symbol.Prefix]; });
  std::array<TSymbolWriter, AlphabetCount> codes;
  for (int alphabet = 0; alphabet < AlphabetCount; ++alphabet) {
    // ReadGroup expects all five codes in this order, so one is written even for an alphabet that
    // no token uses.
    codes[alphabet] = WriteCode(bits, std::span(frequencies[alphabet]).first(AlphabetSizes[alphabet]));
  }

  ForEachSymbol(tokens, [&](TAlphabet alphabet, TPrefixedValue symbol) {
    codes[alphabet].Write(bits, symbol.Prefix);
    if (symbol.ExtraBits != 0) bits.WriteBits(symbol.Extra, symbol.ExtraBits);
  });
}

}  // namespace kiv::vp8l
