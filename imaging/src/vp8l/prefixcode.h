#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vp8l/bitreader.h"

namespace kiv::vp8l {

// A prefix code as a table that is indexed by the next bits of the input. The first level takes up to 8 bits,
// and only as many as the longest code has; longer codes go on in a second.
class TPrefixCode {
 public:
  // Reads the description of a code. Raises EWebPError unless it is complete or has a single symbol.
  static TPrefixCode Read(TBitReader& bits, int alphabetSize);

  TPrefixCode() = default;

  // The reader must hold MaxCodeLength bits.
  uint32_t ReadSymbol(TBitReader& bits) const {
    TEntry entry = FTable[bits.Peek() & FRootMask];
    if (entry.Length > RootBits) [[unlikely]] {
      bits.Skip(RootBits);
      entry = FTable[entry.Value + (bits.Peek() & ((1u << (entry.Length - RootBits)) - 1))];
    }
    bits.Skip(entry.Length);
    return entry.Value;
  }

 private:
  static constexpr int RootBits = 8;

  // A symbol and the bits that it takes at this level; or, with a length beyond RootBits, the position of a
  // second-level table and the longest code in it.
  struct TEntry {
    uint16_t Value;
    uint8_t Length;
  };

  explicit TPrefixCode(std::span<const uint8_t> lengths);
  static void ReadLengths(TBitReader& bits, std::span<uint8_t> lengths);
  void AddSecondLevel(std::span<const uint8_t> lengths, std::span<const uint16_t> codes);
  void Enter(uint16_t symbol, int length, uint32_t code);

  std::vector<TEntry> FTable;
  size_t FRootMask = 0;
};

}  // namespace kiv::vp8l
