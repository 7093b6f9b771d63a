/*
 * Turns the start of a DDS stream into a TTexture that says how the pixels are stored and how many
 * elements, faces, slices and levels there are. ReadHeader validates the main header before it
 * uses any field, then lets either the DX10 extension or the classic flags describe the texture.
 * Size and levels come from the main header in both cases. Whatever cannot be described raises an
 * exception, so a returned texture has a known format and bounded counts.
 */
#include "dds/header.h"

#include <algorithm>
#include <bit>

#include <kiv/core/format.h>
#include <kiv/imaging/limits.h>

namespace kiv::dds {
namespace {

enum TFormatFlag : uint32_t {
  ffAlphaPixels = 0x1,
  ffAlphaOnly = 0x2,
  ffFourCC = 0x4,
  ffRGB = 0x40,
  ffLuminance = 0x20000
};
enum TCapability : uint32_t { cpCube = 0x200, cpFirstFace = 0x400, cpVolume = 0x200000 };

struct TDDSHeaderDX10 {
  // Needs at least 16 bytes.
  explicit TDDSHeaderDX10(const TBytes& bytes)
      : DXGIFormat(LoadLE<uint32_t>(&bytes[0])),
        IsVolume(LoadLE<uint32_t>(&bytes[4]) == 4),
        IsCube(LoadLE<uint32_t>(&bytes[8]) & 4),
        ArraySize(LoadLE<uint32_t>(&bytes[12])) {}

  // The last four bytes are not used, but have to be read so that the stream moves past the whole
  // extension.
  static constexpr size_t StoredSize = 20;

  uint32_t DXGIFormat;
  bool IsVolume;
  bool IsCube;
  uint32_t ArraySize;
};

// DXT2 and DXT4 are laid out like DXT3 and DXT5, but their colours are multiplied by alpha, which
// the second value records.
constexpr std::pair<std::string_view, TDDSPixelFormat> FourCCFormats[] = {{"DXT1", {deBC1}},
                                                                          {"DXT2", {deBC2, true}},
                                                                          {"DXT3", {deBC2}},
                                                                          {"DXT4", {deBC3, true}},
                                                                          {"DXT5", {deBC3}}};

// Each has a code for linear values and one for sRGB.
constexpr struct {
  uint32_t Codes[2];
  TDDSPixelFormat Format;
} DXGIFormats[] = {
    {{28, 29}, {deMasks, false, 4, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}}},
    {{71, 72}, {deBC1}},
    {{74, 75}, {deBC2}},
    {{77, 78}, {deBC3}},
    {{87, 91}, {deMasks, false, 4, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}}},
    {{88, 93}, {deMasks, false, 4, {0xFF0000, 0xFF00, 0xFF, 0}}},
};

TDDSPixelFormat FormatOfFourCC(std::string_view fourCC) {
  for (const auto& [code, format] : FourCCFormats) {
    if (code == fourCC) return format;
  }
  throw KivImageException(Format("Unsupported DDS four-character code: %s", fourCC));
}

// Both codes of an entry give the same format, so the difference between linear and sRGB values is
// not passed on.
TDDSPixelFormat FormatOfDXGI(uint32_t code) {
  for (const auto& [codes, format] : DXGIFormats) {
    if (code == codes[0] || code == codes[1]) return format;
  }
  throw KivImageException(Format("Unsupported DDS DXGI format: %d", code));
}

TDDSPixelFormat FormatOfMasks(const TDDSHeader& header) {
  const uint32_t bits = header.BitCount();
  const uint32_t flags = header.FormatFlags();
  // Only whole bytes are taken, one to four: 16 bits pass, 15 do not.
  if (bits == 0 || bits > 32 || bits % 8 != 0)
    throw KivImageException(Format("Unsupported DDS bit count: %d", bits));
  if (!(flags & (ffRGB | ffLuminance | ffAlphaOnly))) throw KivImageException("Unsupported DDS pixel format");

  TChannelMasks masks = header.Masks();
  // Luminance lies under the red mask; using that for all three channels gives grey. This flag
  // wins if ffRGB is set as well.
  if (flags & ffLuminance) {
    masks.Green = masks.Blue = masks.Red;
  } else if (!(flags & ffRGB)) {
    // With alpha alone, colour masks that the header may still hold are dropped.
    masks = {.Alpha = masks.Alpha};
  }
  // An alpha mask counts only if a flag announces it.
  if (!(flags & (ffAlphaPixels | ffAlphaOnly))) masks.Alpha = 0;
  return {.BytesPerPixel = static_cast<int>(bits / 8), .Masks = masks};
}

// The order settles which error is reported: a foreign file is named as such before its length is
// looked at, and the fields are judged only once the header is complete.
void Validate(const TDDSHeader& header) {
  if (!header.HasMagic()) throw KivImageException(NotDDS);
  if (!header.IsComplete()) throw EReadError("The stream ended inside the DDS header");
  if (!header.HasRightSize() || !header.HasRightFormatSize()) throw KivImageException("Invalid DDS header");
  // The sides are still unsigned here, so the upper bound also makes the later casts to int exact.
  if (std::min(header.Width(), header.Height()) == 0 ||
      std::max(header.Width(), header.Height()) > MaxDdsSide) {
    throw KivImageException(Format("Invalid DDS size: %dx%d", header.Width(), header.Height()));
  }
}

int SlicesOfVolume(const TDDSHeader& header) {
  if (header.Depth() > MaxDdsSlices)
    throw KivImageException(Format("Too many DDS depth slices: %d", header.Depth()));
  // A depth of 0 counts as one slice. The limit above is tested first, so the cast cannot turn
  // negative.
  return std::max(static_cast<int>(header.Depth()), 1);
}

TTexture DescribeDX10(const TDDSHeader& header, const TDDSHeaderDX10& extension) {
  TTexture texture{FormatOfDXGI(extension.DXGIFormat)};
  if (extension.ArraySize > MaxDdsArrayElements)
    throw KivImageException(Format("Too many DDS array elements: %d", extension.ArraySize));
  texture.Elements = std::max(static_cast<int>(extension.ArraySize), 1);
  // The extension marks a cube as a whole, so it has all six faces, while a classic header lists
  // them one by one.
  if (extension.IsCube) texture.Faces = {0, 1, 2, 3, 4, 5};
  // The extension has no depth of its own.
  if (extension.IsVolume) texture.Slices = SlicesOfVolume(header);
  return texture;
}

TTexture DescribeClassic(const TDDSHeader& header) {
  TTexture texture{header.FormatFlags() & ffFourCC ? FormatOfFourCC(header.FourCC()) : FormatOfMasks(header)};
  if (header.Caps2() & cpCube) {
    for (int face = 0; face < std::ssize(DDSCubeFaceNames); ++face) {
      // Each face has its own bit, counted up from cpFirstFace: face 2 is 0x1000. Faces that are
      // absent are left out, and the rest stay in ascending order.
      if (header.Caps2() & cpFirstFace << face) texture.Faces.push_back(face);
    }
    if (texture.Faces.empty()) throw KivImageException("DDS cube map without faces");
  }
  if (header.Caps2() & cpVolume) texture.Slices = SlicesOfVolume(header);
  return texture;
}

}  // namespace

TTexture ReadHeader(TStream& stream) {
  const TDDSHeader header(stream);
  Validate(header);
  // The code counts only if the flag says that there is one.
  const bool isDX10 = header.FormatFlags() & ffFourCC && header.FourCC() == "DX10";
  TTexture texture = isDX10
                         ? DescribeDX10(header, TDDSHeaderDX10(stream.ReadBytes(TDDSHeaderDX10::StoredSize)))
                         : DescribeClassic(header);
  texture.Width = static_cast<int>(header.Width());
  texture.Height = static_cast<int>(header.Height());
  // Counts the halvings down to a side of 1, with the full size included: 256 gives 9 levels, and
  // so does 300.
  const uint32_t possibleLevels = std::bit_width(std::max(header.Width(), header.Height()));
  // A count of 0 means the one full image, and a count too high for the size is cut. Validate has
  // ruled out a side of 0, so the upper bound is at least 1, as clamp requires.
  texture.Levels = static_cast<int>(std::clamp(header.MipCount(), 1u, possibleLevels));
  return texture;
}

}  // namespace kiv::dds
