// What the reader and the writer both know of the container's fixed parts.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kiv::webp {

inline constexpr std::string_view TypeName = "WebP Format";

inline constexpr size_t FileHeaderSize = 12;
inline constexpr size_t ChunkHeaderSize = 8;

// "VP8X": the flags, three reserved bytes, and the width and height of the canvas, less one.
inline constexpr size_t ExtendedHeaderSize = 10;
enum TFileFlag : uint8_t { ffAnimation = 2, ffXMP = 4, ffExif = 8, ffAlpha = 16, ffICC = 32 };

// "ANIM": the background as a pixel, and the loop count.
inline constexpr size_t AnimationHeaderSize = 6;

// "ANMF": half the position, the size less one, the duration and the flags; then the frame's own chunks.
inline constexpr size_t FrameHeaderSize = 16;
enum TFrameFlag : uint8_t { ffDispose = 1, ffNoBlending = 2 };

constexpr uint64_t StoredSize(uint64_t payloadSize) {
  return ChunkHeaderSize + payloadSize + payloadSize % 2;
}

}  // namespace kiv::webp
