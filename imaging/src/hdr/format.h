// A Radiance picture is lines of text up to an empty one, a line with the resolution, and the scanlines.
//
// A scanline with runs starts with 2, 2 and its length. Each of the four components then follows by itself,
// in packets: a count of up to 128 and that many bytes, or 128 plus a count and one byte to repeat. Any other
// scanline is flat pixels, among which 1, 1, 1 and a count repeats the one before.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kiv::hdr {

inline constexpr std::string_view TypeName = "Radiance HDR";
inline constexpr std::string_view PixelFormat = "32-bit_rle_rgbe";

inline constexpr uint8_t RunsMarker = 2;
inline constexpr size_t MaxLiterals = 128;

constexpr bool MayHaveRuns(size_t length) { return length >= 8 && length <= 0x7FFF; }

}  // namespace kiv::hdr
