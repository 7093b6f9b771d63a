#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vp8/header.h"

namespace kiv::vp8 {

// The first four also predict whole macroblocks.
enum TPredictionMode : uint8_t {
  pmDC,
  pmTrueMotion,
  pmVertical,
  pmHorizontal,
  pmLeftDown,
  pmRightDown,
  pmVerticalRight,
  pmVerticalLeft,
  pmHorizontalDown,
  pmHorizontalUp,
  pmSubblocks,
};

// Dequantised, in raster order.
using TCoefficients = std::array<int16_t, 16>;

// 16 by 16 pixels: 16 blocks of luma, then 4 of U and 4 of V.
struct TMacroblock {
  static constexpr int FirstU = 16;
  static constexpr int FirstV = 20;

  TPredictionMode LumaMode = pmDC;
  TPredictionMode ChromaMode = pmDC;
  std::array<TPredictionMode, 16> SubblockModes{};
  TFilterStrength Filter;

  // One bit to a block: whether it has a residual at all, whether more than a constant, and whether its
  // inverse transform works in 16 bits, whose sums wrap (see AddResidual).
  uint32_t CodedBlocks = 0;
  uint32_t BlocksWithAC = 0;
  uint32_t WrappingBlocks = 0;
  std::array<TCoefficients, 24> Blocks{};
};

// Reads modes and coefficients (RFC 6386, sections 11 and 13), in raster order.
class TMacroblockReader {
 public:
  // The header is borrowed.
  explicit TMacroblockReader(TFrameHeader& header) : FHeader(header), FAbove(header.Columns()) {}

  // The result is valid until the next call.
  const TMacroblock& Read(int column, int row);

  // Raises EWebPError if the row has used more data than there is.
  void EndRow(int row);

 private:
  // What a macroblock leaves at one of its edges for the neighbour there.
  struct TContext {
    std::array<TPredictionMode, 4> Modes{};
    std::array<bool, 8> HasTokens{};  // Four of luma, two of U and two of V.
    bool HasY2Tokens = false;
  };

  TVP8Bits& TokensOf(int row) { return FHeader.Tokens[row % FHeader.Tokens.size()]; }
  void ReadModes(TContext& above);
  void ReadResiduals(TVP8Bits& partition, const TSegment& segment, TContext& above);

  TFrameHeader& FHeader;
  std::vector<TContext> FAbove;
  TContext FLeft;
  TMacroblock FMacroblock;
};

}  // namespace kiv::vp8
