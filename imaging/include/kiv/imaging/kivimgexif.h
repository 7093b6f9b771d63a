// The orientation in an EXIF blob, which is a TIFF structure. Only its first directory is looked at. Nothing
// here raises for a malformed blob: it simply has no orientation.

#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <kiv/core/bytes.h>
#include <kiv/image/image.h>

namespace kiv {

// What stands before the TIFF structure in JPEG files, and in some others.
inline constexpr std::string_view ExifMarkerHeader{"Exif\0\0", 6};

// The part of `data` after that header, or all of it if there is none.
TByteSpan ExifWithoutHeader(TByteSpan data);

// The caller has checked that the bytes are there.
uint16_t ExifRead16(TByteSpan data, size_t offset, bool bigEndian);
uint32_t ExifRead32(TByteSpan data, size_t offset, bool bigEndian);
void ExifWrite16(std::span<uint8_t> data, size_t offset, bool bigEndian, uint16_t value);

// The position of the orientation's value, or -1.
int64_t FindOrientation(TByteSpan data, bool& bigEndian);

// 1 (upright) to 8, or 0 if the blob has no such value.
int ExifOrientation(TByteSpan data);

// Overwrites the orientation. False if the blob has none; no entry is added.
bool ExifSetOrientation(std::span<uint8_t> data, uint16_t value);

// Turns or mirrors the pixels of an image with that orientation, so that they are upright.
void ExifApplyOrientation(TKivCustomImage& image, int orientation);

// The same by the image's own "exif" blob, which afterwards says upright.
void ExifApplyImageOrientation(TKivCustomImage& image);

}  // namespace kiv
