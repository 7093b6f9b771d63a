/*
 * Reads a prefix code as a list of code lengths, one for each symbol, and turns it into a lookup
 * table. The lengths are given either directly, for one or two symbols, or through a smaller
 * prefix code that is built by the same constructor. That constructor accepts only lengths that
 * fill the code space exactly, or a single symbol. Tables are indexed by the bits that come first,
 * with a second level for codes longer than RootBits, which must be laid out before any symbol is
 * entered.
 */
#include "vp8l/prefixcode.h"

#include <kiv/imaging/kivwebpvp8l.h>

#include "vp8l/format.h"

namespace kiv::vp8l {
namespace {

// A simple code names its one or two symbols.
void ReadSimpleLengths(TBitReader& bits, std::span<uint8_t> lengths) {
  // Order does not matter: both symbols get length 1, and the lower one gets code 0. Naming one
  // symbol twice leaves a code of a single symbol.
  const auto readSymbol = [&](int size) {
    const size_t symbol = bits.ReadBits(size);
    if (symbol >= lengths.size()) throw EWebPError("Invalid simple prefix code in WebP data");
    lengths[symbol] = 1;
  };
  const bool hasTwo = bits.ReadBits(1);
  readSymbol(bits.ReadBits(1) ? 8 : 1);
  if (hasTwo) readSymbol(8);
}

// Limits how many length symbols are read, not how many lengths they fill. The inner 3 bits choose
// a field of 2 to 16 bits; a 1 there means 4 bits, and a limit of 2 to 17.
size_t ReadSymbolLimit(TBitReader& bits, size_t alphabetSize) {
  if (!bits.ReadBits(1)) return alphabetSize;
  const size_t limit = 2 + bits.ReadBits(2 + 2 * bits.ReadBits(3));
  if (limit > alphabetSize) throw EWebPError("Invalid code length count in WebP data");
  return limit;
}

}  // namespace

TPrefixCode TPrefixCode::Read(TBitReader& bits, int alphabetSize) {
  std::array<uint8_t, MaxAlphabetSize> buffer;
  const std::span<uint8_t> lengths = std::span(buffer).first(alphabetSize);
  std::ranges::fill(lengths, 0);
  if (bits.ReadBits(1)) {
    ReadSimpleLengths(bits, lengths);
  } else {
    ReadLengths(bits, lengths);
  }
  return TPrefixCode(lengths);
}

void TPrefixCode::ReadLengths(TBitReader& bits, std::span<uint8_t> lengths) {
  std::array<uint8_t, CodeLengthOrder.size()> lengthsOfLengths{};
  // Between 4 and 19 lengths are present; the symbols left out keep length 0.
  for (const uint8_t symbol : std::span(CodeLengthOrder).first(4 + bits.ReadBits(4))) {
    lengthsOfLengths[symbol] = static_cast<uint8_t>(bits.ReadBits(3));
  }
  const TPrefixCode lengthCode(lengthsOfLengths);

  uint8_t previous = FirstPreviousLength;
  size_t filled = 0;
  // One symbol may fill many lengths, so either count can run out first. Lengths not reached stay
  // 0, as Read has cleared them.
  for (size_t left = ReadSymbolLimit(bits, lengths.size()); left > 0 && filled < lengths.size(); --left) {
    bits.Need(MaxCodeLength);
    const auto symbol = static_cast<uint8_t>(lengthCode.ReadSymbol(bits));
    if (symbol <= MaxCodeLength) {
      lengths[filled++] = symbol;
      // Zeros are not remembered, so a repeat that comes after them still gives the last length
      // other than 0, or 8 if there was none.
      if (symbol != 0) previous = symbol;
      continue;
    }
    const TRepeatCode repeat =
        std::array{RepeatPrevious, RepeatFewZeros, RepeatManyZeros}[symbol - RepeatPrevious.Symbol];
    const size_t count = repeat.MinCount + bits.ReadBits(repeat.ExtraBits);
    if (filled + count > lengths.size()) throw EWebPError("Invalid code length repeat in WebP data");
    // Runs of zeros are only skipped over, as the lengths are 0 already. Symbol 17 with extra bits
    // of 5 skips 8.
    if (symbol == RepeatPrevious.Symbol) std::fill_n(&lengths[filled], count, previous);
    filled += count;
  }
}

TPrefixCode::TPrefixCode(std::span<const uint8_t> lengths) {
  int used = 0;
  int longest = 0;
  int space = 0;  // In units of the longest possible code.
  for (const uint8_t length : lengths) {
    if (length == 0) continue;
    ++used;
    longest = std::max<int>(longest, length);
    // Lengths 1, 2 and 2 take 16384 + 8192 + 8192 = 32768, exactly the whole space.
    space += 1 << (MaxCodeLength - length);
  }
  if (used == 0) throw EWebPError("Empty prefix code in WebP data");
  // A lone symbol is entered with length 0 whatever its stated length, and is exempt from the
  // check of space below.
  if (used == 1) {
    FTable = {{static_cast<uint16_t>(std::ranges::find(lengths, longest) - lengths.begin()), 0}};
    return;
  }
  if (space > 1 << MaxCodeLength) throw EWebPError("Over-subscribed prefix code in WebP data");
  // A complete code leaves no slot of the table without a symbol or a link.
  if (space < 1 << MaxCodeLength) throw EWebPError("Incomplete prefix code in WebP data");

  std::array<uint16_t, MaxAlphabetSize> codes;
  CanonicalCodes(lengths, codes);
  FTable.resize(size_t{1} << std::min(longest, RootBits));
  FRootMask = FTable.size() - 1;
  if (longest > RootBits) AddSecondLevel(lengths, codes);
  for (uint16_t symbol = 0; symbol < lengths.size(); ++symbol) {
    if (lengths[symbol] != 0) Enter(symbol, lengths[symbol], codes[symbol]);
  }
}

// Turns each root slot that longer codes share into a link: Length becomes that of the longest of
// them, and Value the start of their part of the table. If the longest exceeds RootBits by 3, that
// part has 8 slots.
void TPrefixCode::AddSecondLevel(std::span<const uint8_t> lengths, std::span<const uint16_t> codes) {
  for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    if (lengths[symbol] <= RootBits) continue;
    TEntry& link = FTable[codes[symbol] & FRootMask];
    link.Length = std::max(link.Length, lengths[symbol]);
  }
  size_t size = FTable.size();
  for (TEntry& link : FTable) {
    // No symbols have been entered yet, so a length other than 0 can only mark a link.
    if (link.Length == 0) continue;
    link.Value = static_cast<uint16_t>(size);
    size += size_t{1} << (link.Length - RootBits);
  }
  FTable.resize(size);
}

void TPrefixCode::Enter(uint16_t symbol, int length, uint32_t code) {
  std::span<TEntry> level = std::span(FTable).first(FRootMask + 1);
  if (length > RootBits) {
    const TEntry link = FTable[code & FRootMask];
    level = std::span(FTable).subspan(link.Value, size_t{1} << (link.Length - RootBits));
    // Entries of the second level count only the bits beyond RootBits.
    length -= RootBits;
    code >>= RootBits;
  }
  // The bits above the code may be anything, so each slot that ends in it gets the symbol: code 1
  // of length 2 fills slots 1 and 5 of 8.
  for (size_t slot = code; slot < level.size(); slot += size_t{1} << length) {
    level[slot] = {symbol, static_cast<uint8_t>(length)};
  }
}

}  // namespace kiv::vp8l
