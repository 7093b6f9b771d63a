#pragma once

#include <bit>
#include <cstdint>

#include <kiv/core/bytes.h>

namespace kiv::vp8 {

// The boolean entropy decoder of RFC 6386, section 7. Instead of shifting its value a bit at a time, it keeps
// several bytes of input and moves a window of 8 bits down over them. Beyond the end there are zeros.
class TVP8Bits {
 public:
  TVP8Bits() = default;
  explicit TVP8Bits(TByteSpan data) : FData(data) {}

  // `probability` is that of a 0, in 256ths.
  bool GetBit(uint32_t probability) {
    if (FBelow < 0) Refill();
    const uint32_t split = FRangeLess1 * probability >> 8;  // Less 1, as the range.
    if (Window() > split) {
      FValue -= uint64_t{split + 1} << FBelow;
      Normalize(FRangeLess1 - split);
      return true;
    }
    Normalize(split + 1);
    return false;
  }

  bool GetFlag() { return GetBit(128); }

  // `magnitude` with the sign that a flag gives it. No processor predicts that, so there is no branch.
  int WithSign(int magnitude) {
    if (FBelow < 0) Refill();
    const uint32_t split = FRangeLess1 >> 1;
    const int negative = -static_cast<int>(Window() > split);
    FValue -= (uint64_t{split + 1} << FBelow) & static_cast<uint64_t>(int64_t{negative});
    Normalize(split + 1 + ((FRangeLess1 - 2 * split - 1) & negative));
    return (magnitude ^ negative) - negative;
  }

  int GetValue(int bits) {
    int value = 0;
    while (bits-- > 0) value = value * 2 + GetFlag();
    return value;
  }

  // A flag, and if it is set a magnitude and a sign; otherwise 0.
  int GetOptionalSigned(int bits) { return GetFlag() ? WithSign(GetValue(bits)) : 0; }

  // Walks a tree whose nodes are pairs of entries: the index of the next pair, or a negated leaf.
  int GetTree(const int8_t* tree, const uint8_t* probabilities) {
    int node = 0;
    do {
      node = tree[node + GetBit(probabilities[node / 2])];
    } while (node > 0);
    return -node;
  }

  // Whether a decoder that fetches two bytes at first, and another after every 8 shifts, would have fetched
  // more than two beyond the end.
  bool IsPastEnd() const {
    const auto shifts = static_cast<int64_t>(8 * FPosition) - 8 - FBelow;
    return shifts / 8 > std::ssize(FData);
  }

 private:
  static constexpr int RefillBytes = 7;

  // The 8 bits of the window.
  uint64_t Window() const { return FValue >> FBelow; }

  // `range` is 1 to 255; it is doubled until it is 128 or more. Its highest bit is bit 31 less its leading
  // zeros, and the shift is 7 less that, which the processor finds in one instruction and an exclusive or.
  void Normalize(uint32_t range) {
    const int shift = 7 ^ (31 ^ std::countl_zero(range));
    FRangeLess1 = (range << shift) - 1;
    FBelow -= shift;
  }

  void Refill() {
    const uint64_t next = FPosition + 8 <= FData.size() ? LoadBE<uint64_t>(FData.data() + FPosition)
                                                        : LastBytes(FData, FPosition);
    FValue = FValue << 8 * RefillBytes | next >> (64 - 8 * RefillBytes);
    FBelow += 8 * RefillBytes;
    FPosition += RefillBytes;
  }

  [[gnu::cold]] static uint64_t LastBytes(TByteSpan data, size_t position) {
    uint64_t bytes = 0;
    for (size_t i = position; i < position + 8; ++i) bytes = bytes << 8 | (i < data.size() ? data[i] : 0);
    return bytes;
  }

  TByteSpan FData;
  size_t FPosition = 0;
  uint64_t FValue = 0;
  uint32_t FRangeLess1 = 254;  // The range, from 128 to 255, less 1.
  int FBelow = -8;             // How many bits of FValue lie below the window.
};

}  // namespace kiv::vp8
