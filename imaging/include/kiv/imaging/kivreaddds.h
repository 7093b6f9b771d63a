// Including this header registers the reader for "dds".

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/image/codec.h>

namespace kiv {

inline constexpr std::array<std::string_view, 6> DDSCubeFaceNames{"+X", "-X", "+Y", "-Y", "+Z", "-Z"};

enum TDDSEncoding : uint8_t { deMasks, deBC1, deBC2, deBC3 };

// How the pixels of a file are stored.
struct TDDSPixelFormat {
  TDDSEncoding Encoding = deMasks;
  bool Premultiplied = false;
  int BytesPerPixel = 0;  // This and the masks only for deMasks.
  TChannelMasks Masks;
};

struct TDDSSurface {
  int64_t Offset = 0;  // In the stream.
  int Width = 0;
  int Height = 0;
  int Layer = 0;  // The array element; in a cube map, six times that plus the face.
  int MipLevel = 0;
  int Slice = 0;
  std::string Name;  // Such as "element 1, face -Z, mip 2"; empty for a plain texture.
};

// Reads DirectDraw Surface textures: pixels with bit masks, or BC1 to BC3 (DXT1 to DXT5), with or without the
// DX10 header. ImageRead gives the first surface, and the frames are all of them. A file that is cut short
// loses its last surfaces; if even the first is not whole, reading it raises EReadError.
class TKivReaderDDS : public TKivCustomImageReader {
 public:
  TKivReaderDDS();

  // Reads the headers and lists the surfaces.
  void LoadFromStream(TStream& stream) { Load(stream, stream.Size()); }

  int GetSurfaceCount() const { return static_cast<int>(FSurfaces.size()); }
  TDDSSurface GetSurface(int index) const;

  // The bytes of a surface of that size, in the format of the file that was last loaded.
  int64_t SurfaceSize(int width, int height) const;

  // Decodes a surface of the file that was last loaded from `stream`.
  void ReadSurface(TStream& stream, int index, TKivCustomImage& image) const;

  // Gives -1 by -1 for what is no DDS file.
  static TKivImageSize InternalSize(TStream& stream);

 protected:
  bool InternalCheck(TStream& stream) override;
  void InternalRead(TStream& stream, TKivCustomImage& image) override;
  TKivFramesInfo InternalBeginFrames(TStream& stream) override;
  bool InternalReadFrame(TStream& stream, TKivCustomImage& image, TKivFrameInfo& info) override;
  void InternalEndFrames(TStream& stream) override { stream.SetPosition(FEnd); }

 private:
  // Lists the first surface, and those after it that end by `streamEnd`.
  void Load(TStream& stream, int64_t streamEnd);
  // Reserves the surface's pixels, then reads it.
  void ReadSurfaceWithin(TStream& stream, int index, TKivCustomImage& image);

  TDDSPixelFormat FFormat;
  std::vector<TDDSSurface> FSurfaces;
  int64_t FEnd = 0;
  int FNextFrame = 0;
};

bool RegisterDDSReader();
inline const bool DDSReaderRegistered = RegisterDDSReader();

}  // namespace kiv
