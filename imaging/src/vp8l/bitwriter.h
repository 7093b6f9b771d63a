#pragma once

#include <cstdint>

#include <kiv/core/bytes.h>

namespace kiv::vp8l {

// Collects bits, the lowest of each byte first.
class TBitWriter {
 public:
  // `value` fits `count` bits, which are at most 32.
  void WriteBits(uint32_t value, int count) {
    FBits |= uint64_t{value} << FCount;
    FCount += count;
    if (FCount < 32) return;
    AppendLE<uint32_t>(FBytes, static_cast<uint32_t>(FBits));
    FBits >>= 32;
    FCount -= 32;
  }

  // Pads the last byte with zeros, and hands over all of them.
  TBytes Flush() && {
    for (; FCount > 0; FCount -= 8, FBits >>= 8) FBytes.push_back(static_cast<uint8_t>(FBits));
    return std::move(FBytes);
  }

 private:
  TBytes FBytes;
  uint64_t FBits = 0;
  int FCount = 0;
};

}  // namespace kiv::vp8l
