/*
 * Turns symbol frequencies into a length-limited prefix code and writes the description a decoder
 * rebuilds it from. WriteCode has BuildLengths choose the lengths, then describes them in the
 * short form where the used symbols allow it, or else as run-length tokens with a small prefix
 * code of their own. The lengths end up in the TSymbolWriter it returns. No codes are stored, as
 * canonical ones follow from the lengths.
 */
#include "vp8l/codewriter.h"

#include "vp8l/format.h"

namespace kiv::vp8l {
namespace {

// Each of these lengths is written in 3 bits, which hold at most 7.
constexpr int MaxLengthOfLengths = 7;

template <class TValues>
std::vector<uint32_t> UsedSymbols(const TValues& values) {
  std::vector<uint32_t> symbols;
  for (uint32_t symbol = 0; symbol < values.size(); ++symbol) {
    if (values[symbol] != 0) symbols.push_back(symbol);
  }
  return symbols;
}

// The depths in a Huffman tree of two or more leaves, whose weights ascend. The nodes that merging makes
// ascend too, so the lightest of all is always at the front of one of the two queues.
std::vector<int> LeafDepths(std::vector<uint64_t> weights) {
  const size_t leafCount = weights.size();
  std::vector<size_t> parents(2 * leafCount - 1);
  size_t leaf = 0;
  size_t merged = leafCount;
  const auto takeLightest = [&] {
    // No merged node waits while `merged` is at the end. On a tie the leaf goes first, which keeps
    // the tree shallow: weights 1, 1, 2, 4 give depths 3, 3, 2, 1.
    const bool isLeaf = leaf < leafCount && (merged == weights.size() || weights[leaf] <= weights[merged]);
    const size_t node = isLeaf ? leaf++ : merged++;
    // The parent is the node pushed next, so both children must be taken before that push.
    parents[node] = weights.size();
    return weights[node];
  };
  while (weights.size() < parents.size()) {
    const uint64_t first = takeLightest();
    weights.push_back(first + takeLightest());
  }

  std::vector<int> depths(parents.size());
  // A parent has a higher index than its children, so going down from the root, whose depth stays
  // 0, finds each parent's depth ready.
  for (size_t node = parents.size() - 1; node-- > 0;) depths[node] = depths[parents[node]] + 1;
  depths.resize(leafCount);
  return depths;
}

struct TLengthToken {
  uint8_t Symbol;
  int ExtraBits = 0;
  int Extra = 0;
};

// Covers as much of `count` as the repeat code can, and leaves the rest in it.
void AddRepeats(std::vector<TLengthToken>& tokens, TRepeatCode repeat, int& count) {
  while (count >= repeat.MinCount) {
    // With a MinCount of 3 and 2 extra bits, a count of 8 becomes one repeat of 6 and leaves 2.
    const int extra = std::min(count - repeat.MinCount, (1 << repeat.ExtraBits) - 1);
    tokens.push_back({repeat.Symbol, repeat.ExtraBits, extra});
    count -= repeat.MinCount + extra;
  }
}

std::vector<TLengthToken> TokenizeLengths(const TCodeLengths& lengths) {
  std::vector<TLengthToken> tokens;
  uint8_t previous = FirstPreviousLength;
  for (size_t next = 0; next < lengths.size();) {
    const uint8_t length = lengths[next];
    int count = 0;
    for (; next < lengths.size() && lengths[next] == length; ++next) ++count;
    if (length == 0) {
      AddRepeats(tokens, RepeatManyZeros, count);
      AddRepeats(tokens, RepeatFewZeros, count);
    } else {
      // Zeros leave `previous` alone, so after 5, 0, 0 a run of 5s can be repeated without a
      // literal first.
      if (std::exchange(previous, length) != length) {
        tokens.push_back({length});
        --count;
      }
      AddRepeats(tokens, RepeatPrevious, count);
    }
    tokens.insert(tokens.end(), count, {length});
  }
  return tokens;
}

void WriteSimpleCode(TBitWriter& bits, const std::vector<uint32_t>& symbols) {
  const bool isWide = symbols[0] > 1;
  bits.WriteBits(symbols.size() == 2, 1);
  bits.WriteBits(isWide, 1);
  bits.WriteBits(symbols[0], isWide ? 8 : 1);
  if (symbols.size() == 2) bits.WriteBits(symbols[1], 8);
}

void WriteNormalCode(TBitWriter& bits, const TCodeLengths& lengths) {
  const std::vector<TLengthToken> tokens = TokenizeLengths(lengths);
  std::array<uint32_t, CodeLengthOrder.size()> frequencies{};
  for (const TLengthToken& token : tokens) ++frequencies[token.Symbol];
  const TCodeLengths lengthsOfLengths = BuildLengths(frequencies, MaxLengthOfLengths);

  // Trailing zeros are left out, but the count is stored less 4, so at least 4 lengths are
  // written.
  uint32_t count = CodeLengthOrder.size();
  while (count > 4 && lengthsOfLengths[CodeLengthOrder[count - 1]] == 0) --count;
  bits.WriteBits(count - 4, 4);
  for (uint32_t i = 0; i < count; ++i) bits.WriteBits(lengthsOfLengths[CodeLengthOrder[i]], 3);
  bits.WriteBits(0, 1);  // No limit on the number of symbols.

  const TSymbolWriter code(lengthsOfLengths);
  for (const TLengthToken& token : tokens) {
    code.Write(bits, token.Symbol);
    bits.WriteBits(token.Extra, token.ExtraBits);
  }
}

}  // namespace

TCodeLengths BuildLengths(std::span<const uint32_t> frequencies, int maxLength) {
  TCodeLengths lengths(frequencies.size());
  std::vector<uint32_t> symbols = UsedSymbols(frequencies);
  if (symbols.size() == 1) lengths[symbols[0]] = 1;
  if (symbols.size() <= 1) return lengths;
  std::ranges::stable_sort(symbols, {}, [&](uint32_t symbol) { return frequencies[symbol]; });

  // Raising the rare symbols to a floor flattens the tree.
  for (uint64_t floor = 1;; floor *= 2) {
    // The floor keeps the ascending order that LeafDepths needs. Frequencies 1, 1, 2, 4 with a
    // `maxLength` of 2 fail at floor 1, with a depth of 3, and pass at floor 2 as 2, 2, 2, 4, all
    // at depth 2. Once the floor reaches the highest frequency the tree is balanced, so the loop
    // ends if at most 2^maxLength symbols are used.
    std::vector<uint64_t> weights;
    for (const uint32_t symbol : symbols) weights.push_back(std::max<uint64_t>(frequencies[symbol], floor));
    const std::vector<int> depths = LeafDepths(std::move(weights));
    if (std::ranges::max(depths) > maxLength) continue;
    for (size_t i = 0; i < symbols.size(); ++i) lengths[symbols[i]] = static_cast<uint8_t>(depths[i]);
    return lengths;
  }
}

TSymbolWriter::TSymbolWriter(TCodeLengths lengths) : FLengths(std::move(lengths)), FCodes(FLengths.size()) {
  if (UsedSymbols(FLengths).size() == 1) std::ranges::fill(FLengths, 0);  // A lone symbol takes no bits.
  CanonicalCodes(FLengths, FCodes);
}

TSymbolWriter WriteCode(TBitWriter& bits, std::span<const uint32_t> frequencies) {
  TCodeLengths lengths = BuildLengths(frequencies, MaxCodeLength);
  std::vector<uint32_t> symbols = UsedSymbols(lengths);
  // An alphabet of which nothing is used still needs a description, so symbol 0 is named.
  if (symbols.empty()) symbols.push_back(0);

  const bool isSimple = symbols.size() <= 2 && symbols.back() < LiteralCount;
  bits.WriteBits(isSimple, 1);
  if (isSimple) {
    WriteSimpleCode(bits, symbols);
  } else {
    WriteNormalCode(bits, lengths);
  }
  return TSymbolWriter(std::move(lengths));
}

}  // namespace kiv::vp8l
