#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vp8l/bitwriter.h"

namespace kiv::vp8l {

using TCodeLengths = std::vector<uint8_t>;

// The lengths of a Huffman code for symbols with these frequencies, none longer than `maxLength`.
TCodeLengths BuildLengths(std::span<const uint32_t> frequencies, int maxLength);

// A prefix code, ready for writing.
class TSymbolWriter {
 public:
  TSymbolWriter() = default;
  explicit TSymbolWriter(TCodeLengths lengths);

  void Write(TBitWriter& bits, uint32_t symbol) const { bits.WriteBits(FCodes[symbol], FLengths[symbol]); }

 private:
  TCodeLengths FLengths;
  std::vector<uint16_t> FCodes;
};

// Builds the code for an alphabet with these frequencies, and writes its description.
TSymbolWriter WriteCode(TBitWriter& bits, std::span<const uint32_t> frequencies);

}  // namespace kiv::vp8l
