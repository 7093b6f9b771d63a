#pragma once

#include <cstdint>

#include <kiv/core/bytes.h>

namespace kiv::vp8l {

// Reads bits, the lowest of each byte first. Beyond the end there are zeros.
class TBitReader {
 public:
  // After Refill, so many bits can be peeked at and skipped.
  static constexpr int RefilledBits = 56;

  explicit TBitReader(TByteSpan data) : FData(data) {}

  void Refill() {
    const uint64_t next = FPosition + 8 <= FData.size() ? LoadLE<uint64_t>(FData.data() + FPosition)
                                                        : LastBytes(FData, FPosition);
    FBits |= next << FCount;
    FPosition += (63 - FCount) / 8;
    FCount |= RefilledBits;
  }

  uint32_t Peek() const { return static_cast<uint32_t>(FBits); }

  void Skip(uint32_t count) {
    FBits >>= count;
    FCount -= count;
  }

  // Makes sure of `count` bits.
  void Need(uint32_t count) {
    if (FCount < count) Refill();
  }

  int ReadBits(uint32_t count) {
    Need(count);
    const uint32_t value = Peek() & ((1u << count) - 1);
    Skip(count);
    return static_cast<int>(value);
  }

  bool IsPastEnd() const { return FPosition * 8 - FCount > FData.size() * 8; }

 private:
  [[gnu::cold]] static uint64_t LastBytes(TByteSpan data, size_t position) {
    uint64_t bytes = 0;
    for (size_t i = position; i < data.size(); ++i) bytes |= uint64_t{data[i]} << 8 * (i - position);
    return bytes;
  }

  TByteSpan FData;
  size_t FPosition = 0;
  uint64_t FBits = 0;
  uint64_t FCount = 0;
};

}  // namespace kiv::vp8l
