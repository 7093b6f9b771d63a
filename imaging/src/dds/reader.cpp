/*
 * Lists the surfaces of a DDS file and reads them one at a time. Load works out from the headers
 * where each surface lies, without reading pixels, and fills FSurfaces, FFormat and FEnd; the
 * methods that read surfaces depend on these, so Load must run first. ReadSurface then seeks to a
 * surface and either unpacks it by channel masks or decodes its blocks. InternalRead takes the
 * first surface alone, while InternalReadFrame walks through the list with FNextFrame.
 */
#include <kiv/imaging/kivreaddds.h>

#include <algorithm>

#include <kiv/core/arithmetic.h>
#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kiv/image/handlers.h>

#include "dds/blocks.h"
#include "dds/header.h"

namespace kiv {
namespace {

constexpr int FaceCount = DDSCubeFaceNames.size();

// Halves with each mip level but stays at least 1, so a size of 5 gives 5, 2, 1, 1.
int AtLevel(int size, int level) { return std::max(size >> level, 1); }

// A cube layer is element * FaceCount + face, so faces absent from the file leave gaps in the
// numbers, and NameOf gets both parts back by division and remainder.
std::vector<int> LayersOf(const dds::TTexture& texture) {
  std::vector<int> layers;
  for (int element = 0; element < texture.Elements; ++element) {
    if (texture.Faces.empty()) layers.push_back(element);
    for (const int face : texture.Faces) layers.push_back(element * FaceCount + face);
  }
  return layers;
}

std::string NameOf(const TDDSSurface& surface, const dds::TTexture& texture) {
  const bool isCube = !texture.Faces.empty();
  std::vector<std::string> parts;
  if (texture.Elements > 1)
    parts.push_back(Format("element %d", isCube ? surface.Layer / FaceCount : surface.Layer));
  if (isCube) parts.push_back(Concat("face ", DDSCubeFaceNames[surface.Layer % FaceCount]));
  if (texture.Slices > 1) parts.push_back(Format("slice %d", surface.Slice));
  if (texture.Levels > 1) parts.push_back(Format("mip %d", surface.MipLevel));
  return Join(parts, ", ");
}

}  // namespace

TKivReaderDDS::TKivReaderDDS() : TKivCustomImageReader(dds::NotDDS) {}

int64_t TKivReaderDDS::SurfaceSize(int width, int height) const {
  if (FFormat.Encoding == deMasks) return int64_t{width} * height * FFormat.BytesPerPixel;
  // Blocks cover 4 by 4 pixels and partial ones count whole, so 5 by 5 pixels take 2 * 2 blocks.
  return (int64_t{width} + 3) / 4 * ((height + 3) / 4) * dds::BlockSize(FFormat.Encoding);
}

void TKivReaderDDS::Load(TStream& stream, int64_t streamEnd) {
  FSurfaces.clear();
  const dds::TTexture texture = dds::ReadHeader(stream);
  // SurfaceSize goes by FFormat, so this must be set before the loop.
  FFormat = texture.Format;
  FEnd = stream.Position();
  for (const int layer : LayersOf(texture)) {
    for (int level = 0; level < texture.Levels; ++level) {
      for (int slice = 0; slice < AtLevel(texture.Slices, level); ++slice) {
        TDDSSurface surface{FEnd, AtLevel(texture.Width, level), AtLevel(texture.Height, level), layer, level,
                            slice};
        const int64_t end = FEnd + SurfaceSize(surface.Width, surface.Height);
        // The list ends at the first surface that goes past the stream, with FEnd left after the
        // last one kept. The very first is listed even then, so this return never leaves the list
        // empty.
        if (end > streamEnd && !FSurfaces.empty()) return;
        surface.Name = NameOf(surface, texture);
        FSurfaces.push_back(std::move(surface));
        FEnd = end;
      }
    }
  }
}

TDDSSurface TKivReaderDDS::GetSurface(int index) const {
  if (index < 0 || index >= GetSurfaceCount()) throw KivImageException(Format("No DDS surface %d", index));
  return FSurfaces[index];
}

void TKivReaderDDS::ReadSurface(TStream& stream, int index, TKivCustomImage& image) const {
  const TDDSSurface surface = GetSurface(index);
  stream.SetPosition(surface.Offset);
  const TBytes data = stream.ReadBytes(SurfaceSize(surface.Width, surface.Height));
  image.SetSize(surface.Width, surface.Height);  // Only now is it certain that the header did not lie.
  if (FFormat.Encoding == deMasks) {
    FFormat.Masks.Unpack(data.data(), FFormat.BytesPerPixel, image.Pixels());
  } else {
    dds::ReadBlocks(data.data(), FFormat, image);
  }
}

void TKivReaderDDS::ReadSurfaceWithin(TStream& stream, int index, TKivCustomImage& image) {
  const TDDSSurface surface = GetSurface(index);
  ReservePixels(int64_t{surface.Width} * surface.Height);
  ReadSurface(stream, index, image);
}

bool TKivReaderDDS::InternalCheck(TStream& stream) {
  const dds::TDDSHeader header(stream);
  return header.HasMagic() && header.HasRightSize();
}

TKivImageSize TKivReaderDDS::InternalSize(TStream& stream) {
  const dds::TDDSHeader header(stream);
  if (!header.IsComplete() || !header.HasMagic()) return {-1, -1};
  return {Saturate<int>(header.Width()), Saturate<int>(header.Height())};
}

void TKivReaderDDS::InternalRead(TStream& stream, TKivCustomImage& image) {
  // With 0 as the end, Load stops once it has the first surface, which is all that is read here.
  Load(stream, 0);
  ReadSurfaceWithin(stream, 0, image);
}

TKivFramesInfo TKivReaderDDS::InternalBeginFrames(TStream& stream) {
  LoadFromStream(stream);
  FNextFrame = 0;
  return {.Width = FSurfaces[0].Width, .Height = FSurfaces[0].Height, .FrameCount = GetSurfaceCount()};
}

bool TKivReaderDDS::InternalReadFrame(TStream& stream, TKivCustomImage& image, TKivFrameInfo& info) {
  if (FNextFrame >= GetSurfaceCount()) return false;
  ReadSurfaceWithin(stream, FNextFrame, image);
  // Moves on only after the read, so a read that raises leaves FNextFrame at the same surface.
  const TDDSSurface& surface = FSurfaces[FNextFrame++];
  info.Kind = surface.MipLevel == 0 ? fkImage : fkVariant;
  info.Name = surface.Name;
  return true;
}

bool RegisterDDSReader() {
  return ImageHandlers().RegisterImageReader<TKivReaderDDS>("DirectDraw Surface", "dds");
}

}  // namespace kiv
