// The RIFF container of WebP (RFC 9649, section 2).

#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <kiv/core/stream.h>

namespace kiv {

using TWebPFourCC = std::array<char, 4>;

inline constexpr TWebPFourCC WebPRIFF{'R', 'I', 'F', 'F'};
inline constexpr TWebPFourCC WebPWEBP{'W', 'E', 'B', 'P'};
inline constexpr TWebPFourCC WebPVP8{'V', 'P', '8', ' '};
inline constexpr TWebPFourCC WebPVP8L{'V', 'P', '8', 'L'};
inline constexpr TWebPFourCC WebPVP8X{'V', 'P', '8', 'X'};
inline constexpr TWebPFourCC WebPALPH{'A', 'L', 'P', 'H'};
inline constexpr TWebPFourCC WebPANIM{'A', 'N', 'I', 'M'};
inline constexpr TWebPFourCC WebPANMF{'A', 'N', 'M', 'F'};
inline constexpr TWebPFourCC WebPICCP{'I', 'C', 'C', 'P'};
inline constexpr TWebPFourCC WebPEXIF{'E', 'X', 'I', 'F'};
inline constexpr TWebPFourCC WebPXMP{'X', 'M', 'P', ' '};

struct TWebPChunk {
  TWebPFourCC FourCC{};
  int64_t Offset = 0;  // Of the payload, in the stream.
  uint32_t Size = 0;   // Without the header and the padding.
};
using TWebPChunks = std::vector<TWebPChunk>;

// Little-endian numbers of three bytes.
constexpr uint32_t WebPRead24(const uint8_t* bytes) { return LoadLE<uint16_t>(bytes) | bytes[2] << 16; }
constexpr void WebPWrite24(uint8_t* bytes, uint32_t value) {
  StoreLE<uint16_t>(bytes, static_cast<uint16_t>(value));
  bytes[2] = static_cast<uint8_t>(value >> 16);
}

// Lists the chunks in `size` bytes from `start`. Raises EReadError for one that reaches beyond them.
TWebPChunks WebPReadChunks(TStream& stream, int64_t start, int64_t size);

// Writes a chunk with its header and its padding.
void WebPWriteChunk(TStream& stream, TWebPFourCC fourCC, TByteSpan payload);

}  // namespace kiv
