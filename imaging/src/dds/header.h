// A DDS file is "DDS ", a header of 124 bytes, perhaps a DX10 header of 20, and the surfaces: by array
// element, then by cube face, then by mip level, then by slice.

#pragma once

#include <array>
#include <vector>

#include <kiv/imaging/kivreaddds.h>

namespace kiv::dds {

inline constexpr const char* NotDDS = "Not a DDS image";

// The magic and the first header, as they lie in the file.
class TDDSHeader {
 public:
  // Reads as much of them as there is; the rest is zero.
  explicit TDDSHeader(TStream& stream) : FIsComplete(stream.ReadUpTo(FBytes) == FBytes.size()) {}

  bool IsComplete() const { return FIsComplete; }
  bool HasMagic() const { return AsText(FBytes).starts_with("DDS "); }
  bool HasRightSize() const { return Field(0) == 124; }
  uint32_t Height() const { return Field(8); }
  uint32_t Width() const { return Field(12); }
  uint32_t Depth() const { return Field(20); }
  uint32_t MipCount() const { return Field(24); }
  bool HasRightFormatSize() const { return Field(72) == 32; }
  uint32_t FormatFlags() const { return Field(76); }
  std::string_view FourCC() const { return AsText(FBytes).substr(4 + 80, 4); }
  uint32_t BitCount() const { return Field(84); }
  TChannelMasks Masks() const { return {Field(88), Field(92), Field(96), Field(100)}; }
  uint32_t Caps2() const { return Field(108); }

 private:
  uint32_t Field(size_t offset) const { return LoadLE<uint32_t>(&FBytes[4 + offset]); }

  std::array<uint8_t, 128> FBytes{};
  bool FIsComplete;
};

// What the headers say.
struct TTexture {
  TDDSPixelFormat Format;
  int Width = 0;
  int Height = 0;
  int Elements = 1;
  std::vector<int> Faces;  // Empty unless it is a cube map.
  int Levels = 1;
  int Slices = 1;
};

// Raises KivImageException, or EReadError if the headers are cut short.
TTexture ReadHeader(TStream& stream);

}  // namespace kiv::dds
