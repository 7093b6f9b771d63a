#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "vp8/booldecoder.h"
#include "vp8/tables.h"

namespace kiv::vp8 {

// What a block's first coefficient, and the others, are multiplied by.
struct TFactors {
  int DC = 0;
  int AC = 0;
};

struct TFilterStrength {
  uint8_t Limit = 0;  // 0 filters nothing.
  uint8_t InteriorLimit = 0;
  uint8_t VarianceThreshold = 0;
  bool Inner = false;  // Whether the edges inside the macroblock are filtered too.
};

struct TSegment {
  TFactors Y;
  TFactors Y2;
  TFactors UV;
  std::array<TFilterStrength, 2> Filter;  // Without and with subblock prediction.
};

enum class TFilterType : uint8_t { None, Simple, Normal };

// What the header of a key frame says (RFC 6386, sections 9 and 19.2).
struct TFrameHeader {
  int Width = 0;
  int Height = 0;
  TFilterType FilterType = TFilterType::None;
  std::array<TSegment, 4> Segments;
  std::optional<std::array<uint8_t, 3>> SegmentProbabilities;  // If macroblocks name their segment.
  std::optional<uint8_t> SkipProbability;                      // If they may lack coefficients.
  TTokenProbabilities TokenProbabilities;

  TVP8Bits Modes;                // The rest of the first partition.
  std::vector<TVP8Bits> Tokens;  // Rows of macroblocks use these in turn.

  int Columns() const { return (Width + 15) / 16; }
  int Rows() const { return (Height + 15) / 16; }
};

// Raises EWebPError. The partitions borrow `data`.
TFrameHeader ReadFrameHeader(TByteSpan data);

}  // namespace kiv::vp8
