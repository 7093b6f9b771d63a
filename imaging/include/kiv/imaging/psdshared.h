// Types and helpers for a PSD codec. Kiv has none of its own. The records are as they lie in the file, where
// numbers are big-endian.

#pragma once

#include <array>
#include <cstdint>

#include <kiv/imaging/resolutionunit.h>

namespace kiv {

#pragma pack(push, 1)
struct TPSDHeader {
  std::array<char, 4> Signature{};
  uint16_t Version = 0;
  std::array<uint8_t, 6> Reserved{};
  uint16_t Channels = 0;
  uint32_t Rows = 0;
  uint32_t Columns = 0;
  uint16_t Depth = 0;
  uint16_t Mode = 0;
};

// The start of an image resource. Its name follows, padded so that it has an even size with its length.
struct TPSDResourceBlock {
  std::array<char, 4> Signature{};
  uint16_t ID = 0;
  uint8_t NameLength = 0;
};

// What comes after the name. The data follows, padded to an even size.
struct TPSDResourceBlockData {
  uint32_t Size = 0;
};

// Resource 1005. The resolutions are pixels per inch with 16 fractional bits; the units say how to show them.
struct TResolutionInfo {
  uint32_t HorizontalResolution = 0;
  uint16_t HorizontalUnit = 0;
  uint16_t WidthUnit = 0;
  uint32_t VerticalResolution = 0;
  uint16_t VerticalUnit = 0;
  uint16_t HeightUnit = 0;
};

// Resource 1007, once for each extra channel.
struct TDisplayInfo {
  uint16_t ColorSpace = 0;
  std::array<uint16_t, 4> Color{};
  uint16_t Opacity = 0;  // From 0 to 100.
  uint8_t Kind = 0;
  uint8_t Padding = 0;
};
#pragma pack(pop)
static_assert(sizeof(TPSDHeader) == 26 && sizeof(TResolutionInfo) == 16 && sizeof(TDisplayInfo) == 14);

using PPSDResourceBlock = TPSDResourceBlock*;
using PPSDResourceBlockData = TPSDResourceBlockData*;

struct TRGB {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
};

struct TLab {
  uint8_t L = 0;
  uint8_t A = 0;
  uint8_t B = 0;
};

// What is unknown becomes no unit.
constexpr TResolutionUnit PSDResolutionUnitToResolutionUnit(uint16_t unit) { return ResolutionUnitOf(unit); }
constexpr uint16_t ResolutionUnitToPSDResolutionUnit(TResolutionUnit unit) { return ResolutionUnitOf(unit); }

}  // namespace kiv
