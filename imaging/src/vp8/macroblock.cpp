/*
 * Decodes the macroblocks of a frame one at a time: their prediction modes and the dequantised
 * coefficients of their 24 blocks. Read takes the segment, the skip flag and the modes from the
 * first partition, in that order, and then the coefficients from the partition of the row. What
 * the neighbours above and to the left leave behind picks the probabilities, so calls must run in
 * raster order, with EndRow after each row. The result is one reused object, whose bit masks say
 * which blocks have a residual.
 */
#include "vp8/macroblock.h"

#include <kiv/imaging/kivwebpvp8l.h>

#include "vp8/residuals.h"

namespace kiv::vp8 {
namespace {

// In these trees a positive entry is the index of the next pair, and any other is a leaf, negated.
// No entry leads back to the root at 0, so 0 can stand for the leaf of value 0.
constexpr int8_t SegmentTree[] = {2, 4, -0, -1, -2, -3};
constexpr int8_t LumaModeTree[] = {-pmSubblocks, 2, 4, 6, -pmDC, -pmVertical, -pmHorizontal, -pmTrueMotion};
constexpr uint8_t LumaModeProbabilities[] = {145, 156, 163, 128};
constexpr int8_t ChromaModeTree[] = {-pmDC, 2, -pmVertical, 4, -pmHorizontal, -pmTrueMotion};
constexpr uint8_t ChromaModeProbabilities[] = {142, 114, 183};
constexpr int8_t SubblockModeTree[] = {
    -pmDC,       2,  -pmTrueMotion,   4,  -pmVertical,       6,
    8,           12, -pmHorizontal,   10, -pmRightDown,      -pmVerticalRight,
    -pmLeftDown, 14, -pmVerticalLeft, 16, -pmHorizontalDown, -pmHorizontalUp};

enum TBlockType : uint8_t { btLumaAfterY2, btY2, btChroma, btLuma };

// By the position of a coefficient in the stream. The last band is looked up, but never used.
constexpr uint8_t Bands[17] = {0, 1, 2, 3, 6, 4, 5, 6, 6, 6, 6, 6, 6, 6, 6, 7, 0};
constexpr uint8_t ZigZag[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};

// A range of magnitudes, and the probabilities of the bits that pick one; a 0 ends them.
struct TCategory {
  // Each range starts where the one before it ends: base 7 with two bits covers 7 to 10, and 11
  // comes next. The longest has 11 bits, which leaves the twelfth place for the 0.
  int Base;
  uint8_t Probabilities[12];
};
constexpr TCategory Categories[] = {{5, {159}},
                                    {7, {165, 145}},
                                    {11, {173, 148, 140}},
                                    {19, {176, 155, 140, 135}},
                                    {35, {180, 157, 141, 134, 130}},
                                    {67, {254, 254, 243, 230, 196, 177, 153, 140, 133, 130, 129}}};

// The part of the token tree for magnitudes from 2 on.
[[gnu::always_inline]] inline int ReadLargeMagnitude(TVP8Bits& bits, const uint8_t* tree) {
  if (!bits.GetBit(tree[3])) return bits.GetBit(tree[4]) ? 3 + bits.GetBit(tree[5]) : 2;
  int category = 0;
  if (!bits.GetBit(tree[6])) {
    category = bits.GetBit(tree[7]);
  } else {
    const int isHigh = bits.GetBit(tree[8]);
    category = 2 + 2 * isHigh + bits.GetBit(tree[9 + isHigh]);
  }
  int offset = 0;
  for (const uint8_t* probability = Categories[category].Probabilities; *probability != 0; ++probability) {
    offset = 2 * offset + bits.GetBit(*probability);
  }
  return Categories[category].Base + offset;
}

// Reads the tokens of a block from `position` on, and returns the position after the last.
[[gnu::always_inline]] inline int ReadTokens(TVP8Bits& bits, const uint8_t (&trees)[8][3][11], int context,
                                             int position, TFactors factors, TCoefficients& block) {
  const uint8_t* tree = trees[Bands[position]][context];
  while (position < 16 && bits.GetBit(tree[0])) {
    // A block cannot end straight after a zero, so tree[0] is not tested again here. Zeros that
    // run to the end return 16, even if the block holds nothing else.
    while (!bits.GetBit(tree[1])) {
      if (++position == 16) return position;
      tree = trees[Bands[position]][0];
    }
    int magnitude = 1;
    if (bits.GetBit(tree[2])) {
      magnitude = ReadLargeMagnitude(bits, tree);
      // The token just read sets the context of the next: 0 after a zero, 1 after a one, 2 after
      // more.
      tree = trees[Bands[position + 1]][2];
    } else {
      tree = trees[Bands[position + 1]][1];
    }
    block[ZigZag[position]] =
        static_cast<int16_t>(bits.WithSign(magnitude) * (position == 0 ? factors.DC : factors.AC));
    ++position;
  }
  return position;
}

// The places of each block's neighbours among the flags of a context.
constexpr uint8_t AboveFlags[24] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 4, 5, 6, 7, 6, 7};
constexpr uint8_t LeftFlags[24] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};

}  // namespace

void TMacroblockReader::ReadModes(TContext& above) {
  TVP8Bits bits = FHeader.Modes;  // A local copy can live in registers.
  FMacroblock.LumaMode = TPredictionMode(bits.GetTree(LumaModeTree, LumaModeProbabilities));
  if (FMacroblock.LumaMode == pmSubblocks) {
    for (int i = 0; i < 16; ++i) {
      // Both flags pick the probabilities before the new mode replaces them, so block 5 finds the
      // mode of block 1 in `top` and that of block 4 in `left`.
      TPredictionMode& top = above.Modes[i % 4];
      TPredictionMode& left = FLeft.Modes[i / 4];
      FMacroblock.SubblockModes[i] = top = left =
          TPredictionMode(bits.GetTree(SubblockModeTree, SubblockModeProbabilities[top][left]));
    }
  } else {
    // Later neighbours with subblocks see this mode in all four places. SubblockModes keeps old
    // values here, and counts only under pmSubblocks.
    above.Modes.fill(FMacroblock.LumaMode);
    FLeft.Modes.fill(FMacroblock.LumaMode);
  }
  FMacroblock.ChromaMode = TPredictionMode(bits.GetTree(ChromaModeTree, ChromaModeProbabilities));
  FHeader.Modes = bits;
}

void TMacroblockReader::ReadResiduals(TVP8Bits& partition, const TSegment& segment, TContext& above) {
  TVP8Bits bits = partition;
  const TTokenProbabilities& trees = FHeader.TokenProbabilities;
  auto& blocks = FMacroblock.Blocks;
  // ReadTokens skips zeros without storing them, so the old coefficients must go first.
  blocks = {};

  // Without subblock prediction, the first coefficients of all luma blocks come in a block of their own.
  const bool hasY2 = FMacroblock.LumaMode != pmSubblocks;
  if (hasY2) {
    TCoefficients y2{};
    const int end = ReadTokens(bits, trees[btY2], above.HasY2Tokens + FLeft.HasY2Tokens, 0, segment.Y2, y2);
    above.HasY2Tokens = FLeft.HasY2Tokens = end > 0;
    // This must precede the loop, which tests the first coefficient of each block: a luma block
    // without tokens may still have one from here.
    if (end > 0) InverseWalshHadamard(y2, blocks.data());
  }

  for (int i = 0; i < std::ssize(blocks); ++i) {
    const bool isLuma = i < TMacroblock::FirstU;
    const TBlockType type = !isLuma ? btChroma : hasY2 ? btLumaAfterY2 : btLuma;
    const int first = type == btLumaAfterY2;
    bool& top = above.HasTokens[AboveFlags[i]];
    bool& left = FLeft.HasTokens[LeftFlags[i]];
    const int end =
        ReadTokens(bits, trees[type], top + left, first, isLuma ? segment.Y : segment.UV, blocks[i]);
    // Tokens count even if all are zeros. A block that starts at 1 and has none ends at 1, and
    // leaves false.
    top = left = end > first;
    FMacroblock.BlocksWithAC |= (end > 1) << i;
    FMacroblock.CodedBlocks |= ((end > 1) | (blocks[i][0] != 0)) << i;
    FMacroblock.WrappingBlocks |= (isLuma && end > 3) << i;
  }
  // A chroma plane with any coefficient beyond the first transforms all its blocks in full.
  for (const int plane : {TMacroblock::FirstU, TMacroblock::FirstV}) {
    constexpr uint32_t PlaneBlocks = 0xF;
    if ((FMacroblock.BlocksWithAC >> plane & PlaneBlocks) == 0) continue;
    // If only block 18 has such coefficients, bits 16 to 19 are set in all three masks.
    FMacroblock.BlocksWithAC |= PlaneBlocks << plane;
    FMacroblock.CodedBlocks |= PlaneBlocks << plane;
    FMacroblock.WrappingBlocks |= PlaneBlocks << plane;
  }
  partition = bits;
}

const TMacroblock& TMacroblockReader::Read(int column, int row) {
  TContext& above = FAbove[column];
  const auto& segmentProbabilities = FHeader.SegmentProbabilities;
  const TSegment& segment =
      FHeader.Segments[segmentProbabilities ? FHeader.Modes.GetTree(SegmentTree, segmentProbabilities->data())
                                            : 0];
  const bool isSkipped = FHeader.SkipProbability && FHeader.Modes.GetBit(*FHeader.SkipProbability);
  ReadModes(above);
  const bool hasSubblocks = FMacroblock.LumaMode == pmSubblocks;

  // Blocks is not cleared for a skipped macroblock, so its contents count only where these masks
  // say so.
  FMacroblock.CodedBlocks = FMacroblock.BlocksWithAC = FMacroblock.WrappingBlocks = 0;
  if (isSkipped) {
    above.HasTokens = FLeft.HasTokens = {};
    // A macroblock with subblocks has no Y2 block, and leaves these flags as the last one without
    // subblocks set them.
    if (!hasSubblocks) above.HasY2Tokens = FLeft.HasY2Tokens = false;
  } else {
    ReadResiduals(TokensOf(row), segment, above);
  }
  FMacroblock.Filter = segment.Filter[hasSubblocks];
  // Any residual turns on the filtering of inner edges, in the macroblock's own copy of the
  // strength.
  FMacroblock.Filter.Inner |= FMacroblock.CodedBlocks != 0;
  return FMacroblock;
}

void TMacroblockReader::EndRow(int row) {
  if (FHeader.Modes.IsPastEnd()) throw EWebPError("Truncated VP8 first partition");
  if (TokensOf(row).IsPastEnd()) throw EWebPError("Truncated VP8 token partition");
  // The next row starts without a left neighbour, while FAbove carries over to it.
  FLeft = {};
}

}  // namespace kiv::vp8
