#pragma once

#include <bit>
#include <cstdint>
#include <span>

namespace kiv {

inline constexpr uint16_t AlphaOpaque = 0xFFFF;

// A colour with 16 bits to a channel, not premultiplied. An alpha of 0 is transparent.
struct TKivColor {
  uint16_t Red = 0;
  uint16_t Green = 0;
  uint16_t Blue = 0;
  uint16_t Alpha = 0;

  bool operator==(const TKivColor&) const = default;
};

inline constexpr TKivColor colTransparent{};
inline constexpr TKivColor colBlack{0, 0, 0, AlphaOpaque};
inline constexpr TKivColor colWhite{0xFFFF, 0xFFFF, 0xFFFF, AlphaOpaque};

// A channel from 8 bits to 16, and back by truncation.
constexpr uint16_t WidenChannel(uint8_t value) { return static_cast<uint16_t>(value * 257); }
constexpr uint8_t NarrowChannel(uint16_t value) { return static_cast<uint8_t>(value >> 8); }

// A sample that runs from 0 to `max`, which must not be 0, as the nearest channel value.
constexpr uint16_t ScaleChannel(uint64_t value, uint64_t max) {
  return value >= max ? 0xFFFF : static_cast<uint16_t>((value * 0xFFFF + max / 2) / max);
}

// The same for the sample that `mask` selects in a packed pixel; 0 if the mask is empty.
constexpr uint16_t MaskedValue(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const uint32_t value = (pixel & mask) >> shift;
  return mask >> shift == 0xFF ? WidenChannel(value) : ScaleChannel(value, mask >> shift);
}

constexpr TKivColor ColorFromBytes(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255) {
  return {WidenChannel(red), WidenChannel(green), WidenChannel(blue), WidenChannel(alpha)};
}

// Where the channels lie in a packed pixel. Without an alpha mask, pixels are opaque.
struct TChannelMasks {
  uint32_t Red = 0;
  uint32_t Green = 0;
  uint32_t Blue = 0;
  uint32_t Alpha = 0;

  // Unpacks a row of little-endian pixels of 1 to 4 bytes each.
  constexpr void Unpack(const uint8_t* bytes, int bytesPerPixel, std::span<TKivColor> row) const {
    for (TKivColor& color : row) {
      uint32_t pixel = 0;
      for (int i = 0; i < bytesPerPixel; ++i) pixel |= uint32_t{*bytes++} << 8 * i;
      color = {MaskedValue(pixel, Red), MaskedValue(pixel, Green), MaskedValue(pixel, Blue),
               Alpha == 0 ? AlphaOpaque : MaskedValue(pixel, Alpha)};
    }
  }
};

// `source` drawn over `destination`.
constexpr TKivColor AlphaOver(TKivColor source, TKivColor destination) {
  if (source.Alpha == AlphaOpaque) return source;
  if (source.Alpha == 0) return destination;
  const uint32_t above = source.Alpha;
  const uint32_t below = destination.Alpha * (AlphaOpaque - above) / AlphaOpaque;
  const uint32_t alpha = above + below;
  const auto mix = [=](uint32_t top, uint32_t bottom) {
    return static_cast<uint16_t>((top * above + bottom * below + alpha / 2) / alpha);
  };
  return {mix(source.Red, destination.Red), mix(source.Green, destination.Green),
          mix(source.Blue, destination.Blue), static_cast<uint16_t>(alpha)};
}

}  // namespace kiv
