// How large an image the readers accept, beyond the image model's own bound on pixels (MaxImagePixels).

#pragma once

#include <cstddef>
#include <cstdint>

namespace kiv {

// The longest side that libheif may decode, whatever the file says. A grid declares its own size, which may
// be far larger than that of its tiles, and libheif allocates it before it reads them.
inline constexpr int MaxHeifSide = 16384;

// How deep the grids of a HEIF file may lie one in another: a grid, and the grids among its tiles.
inline constexpr int MaxHeifGridDepth = 4;

// A DDS surface: its longest side, the elements of a texture array and the slices of a volume texture.
inline constexpr uint32_t MaxDdsSide = 16384;
inline constexpr uint32_t MaxDdsArrayElements = 2048;
inline constexpr uint32_t MaxDdsSlices = 2048;

// The longest side of a bitmap inside an icon or cursor file.
inline constexpr int MaxIcoBitmapSide = 0xFFFF;

// A Radiance HDR header line: the signature and the resolution line, and any other line.
inline constexpr size_t MaxHdrShortLine = 64;
inline constexpr size_t MaxHdrHeaderLine = 4096;

}  // namespace kiv
