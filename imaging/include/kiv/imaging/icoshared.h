// Icon and cursor files: a header, a directory, and for each entry a PNG file or a headless bitmap with a
// mask.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <kiv/core/bytes.h>
#include <kiv/image/png.h>

namespace kiv {

enum TIconType : uint16_t { itIcon = 1, itCursor = 2 };

inline constexpr auto ICOPNGSignature = PNGSignature;

// The extras in which an image carries a cursor's hot spot, as decimal text.
inline constexpr std::string_view ExtraHotSpotX = "HotSpotX";
inline constexpr std::string_view ExtraHotSpotY = "HotSpotY";

struct TIconDir {
  static constexpr size_t StoredSize = 6;

  uint16_t Reserved = 0;
  uint16_t Type = 0;
  uint16_t Count = 0;

  static TIconDir Load(const uint8_t* bytes);
  void AppendTo(TBytes& bytes) const;
};

struct TIconDirEntry {
  static constexpr size_t StoredSize = 16;

  uint8_t Width = 0;  // 0 stands for 256.
  uint8_t Height = 0;
  uint16_t PlanesOrHotSpotX = 0;
  uint16_t BitsOrHotSpotY = 0;
  uint32_t DataSize = 0;
  uint32_t DataOffset = 0;  // From the start of the file.

  static TIconDirEntry Load(const uint8_t* bytes);
  void AppendTo(TBytes& bytes) const;
};

}  // namespace kiv
