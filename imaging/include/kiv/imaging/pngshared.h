// Types and tables for code that handles the chunks of PNG and APNG itself. PNGImageException, PNGXMPKeyword
// and PNGICCName come with <kiv/image/png.h>.

#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <kiv/core/bytes.h>
#include <kiv/image/png.h>

namespace kiv {

inline constexpr auto Signature = PNGSignature;
inline constexpr uint32_t All1Bits = 0xFFFFFFFF;

enum TChunkTypes : uint8_t {
  ctIHDR,
  ctcHRM,
  ctgAMA,
  ctsBIT,
  ctPLTE,
  ctbKGD,
  cthIST,
  cttRNS,
  ctoFFs,
  ctpHYs,
  ctIDAT,
  cttIME,
  ctsCAL,
  cttEXt,
  ctzTXt,
  ctIEND,
  ctsRGB,
  ctiCCP,
  ctiTXt,
  ctsPLT,
  ctacTL,
  ctfcTL,
  ctfdAT,
  cteXIf,
  ctUnknown,
};

inline constexpr std::array<std::string_view, ctUnknown + 1> ChunkTypes{
    "IHDR", "cHRM", "gAMA", "sBIT", "PLTE", "bKGD", "hIST", "tRNS", "oFFs", "pHYs", "IDAT", "tIME", "sCAL",
    "tEXt", "zTXt", "IEND", "sRGB", "iCCP", "iTXt", "sPLT", "acTL", "fcTL", "fdAT", "eXIf", "Unkn"};

using TChunkCode = std::array<char, 4>;
using TPNGByteArray = TBytes;
using PPNGByteArray = TPNGByteArray*;

struct TChunk {
  uint32_t Length = 0;
  TChunkCode Type{};
  TPNGByteArray Data;
  uint32_t CRC = 0;
};

// These are as they lie in the file, where numbers are big-endian.
#pragma pack(push, 1)
struct TChunkHeader {
  uint32_t Length = 0;
  TChunkCode Type{};
};

struct THeaderChunk {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint8_t BitDepth = 0;
  uint8_t ColorType = 0;
  uint8_t Compression = 0;
  uint8_t Filter = 0;
  uint8_t Interlace = 0;
};

struct TAPNGAnimationControl {
  uint32_t FrameCount = 0;
  uint32_t PlayCount = 0;
};

struct TAPNGFrameControl {
  uint32_t SequenceNumber = 0;
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t XOffset = 0;
  uint32_t YOffset = 0;
  uint16_t DelayNumerator = 0;
  uint16_t DelayDenominator = 0;
  uint8_t DisposeOperation = 0;
  uint8_t BlendOperation = 0;
};

struct TPNGPhysicalDimensions {
  uint32_t PixelsPerUnitX = 0;
  uint32_t PixelsPerUnitY = 0;
  uint8_t Unit = 0;  // 1 for the metre, 0 for none.
};
#pragma pack(pop)
static_assert(sizeof(THeaderChunk) == 13 && sizeof(TAPNGFrameControl) == 26 &&
              sizeof(TPNGPhysicalDimensions) == 9);

using PPNGPhysicalDimensions = TPNGPhysicalDimensions*;

// By pass: 0 is the only one of an image that is not interlaced, and 1 to 7 are those of Adam7.
using EightLong = std::array<uint32_t, 8>;
inline constexpr EightLong StartRow{0, 0, 0, 4, 0, 2, 0, 1};
inline constexpr EightLong StartCol{0, 0, 4, 0, 2, 0, 1, 0};
inline constexpr EightLong RowInc{1, 8, 8, 8, 4, 4, 2, 2};
inline constexpr EightLong ColInc{1, 8, 8, 4, 4, 2, 2, 1};
inline constexpr EightLong BlockHeight{1, 8, 8, 4, 4, 2, 2, 1};
inline constexpr EightLong BlockWidth{1, 8, 4, 4, 2, 2, 1, 1};

}  // namespace kiv
