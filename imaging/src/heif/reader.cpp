#include <kiv/imaging/kivreadheif.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

#include <kiv/core/format.h>
#include <kiv/image/handlers.h>
#include <kiv/imaging/kivimgexif.h>
#include <kiv/imaging/limits.h>

#include "heif/boxes.h"
#include "heif/library.h"

namespace kiv {
namespace {

using heif::Api;

// Rows of RGB or RGBA, with samples of one byte or of two big-endian ones. libheif's planes become big-endian
// samples in one step, little-endian ones in two, each a copy of the picture.
struct TSampleLayout {
  bool HasAlpha;
  bool IsDeep;

  // Samples of one byte are copied as they are where the caller allows.
  TKivPixelFormat Format(bool narrow) const {
    if (!narrow || IsDeep) return pfColor16;
    return HasAlpha ? pfRGBA8 : pfRGB8;
  }

  heif_chroma Chroma() const {
    if (IsDeep) return HasAlpha ? heif_chroma_interleaved_RRGGBBAA_BE : heif_chroma_interleaved_RRGGBB_BE;
    return HasAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
  }

  void Unpack(const uint8_t* bytes, uint32_t deepMax, std::span<TKivColor> row) const {
    const auto next = [&] {
      return IsDeep ? ScaleChannel(LoadBE<uint16_t>(std::exchange(bytes, bytes + 2)), deepMax)
                    : WidenChannel(*bytes++);
    };
    for (TKivColor& color : row) color = {next(), next(), next(), HasAlpha ? next() : AlphaOpaque};
  }
};

void Unpremultiply(TKivCustomImage& image) {
  for (TKivColor& color : image.Pixels()) {
    if (color.Alpha == 0) continue;
    for (uint16_t* channel : {&color.Red, &color.Green, &color.Blue})
      *channel = ScaleChannel(*channel, color.Alpha);
  }
}

// The same in RGBA bytes: each channel is what the 16-bit result narrows to.
void UnpremultiplyBytes(TKivCustomImage& image) {
  const std::span<uint8_t> bytes = image.Bytes();
  for (size_t i = 0; i < bytes.size(); i += 4) {
    if (bytes[i + 3] == 0) continue;
    const uint16_t alpha = WidenChannel(bytes[i + 3]);
    for (size_t channel = i; channel < i + 3; ++channel)
      bytes[channel] = NarrowChannel(ScaleChannel(WidenChannel(bytes[channel]), alpha));
  }
}

// libheif decodes a picture into planes of its own, turns them into interleaved samples and lets the planes
// go; only then is the image made, and the samples copied into it. A grid's planes are made first, and its
// tiles decoded into them a few at a time, each into planes of its own, of the decoder's colours and then of
// RGB. So the samples, or the grid's planes, which are as large, are held beside the largest of: the planes,
// the image, or the tiles being decoded. All planes are counted at the size of the samples, as chroma at full
// resolution comes to.
struct TDecoding {
  int64_t Pixels = 0;
  int64_t TilePixels = 0;  // The largest tile of a grid.
  int64_t Cells = 0;       // The tiles of a grid, each decoded on its own, even where several name one.
};

int64_t PixelsHeldDecoding(const TDecoding& decoding, const TSampleLayout& layout, TKivPixelFormat format) {
  // More than this is refused by any budget, and the sums below stay within 64 bits.
  constexpr int64_t Bound = std::numeric_limits<int64_t>::max() / 256;
  const int64_t pixels = std::min(decoding.Pixels, Bound);
  const int64_t sampleBytes = (layout.HasAlpha ? 4 : 3) * (layout.IsDeep ? 2 : 1);
  const int64_t samples = sampleBytes * pixels;
  const int64_t image = BytesPerPixel(format) * pixels;
  const int64_t tiles = std::min<int64_t>(decoding.Cells, heif::DecodingThreads) * 2 * sampleBytes *
                        std::min(decoding.TilePixels, Bound);
  constexpr int64_t PixelBytes = BytesPerPixel(pfColor16);
  return (samples + std::max({samples, image, tiles}) + PixelBytes - 1) / PixelBytes;
}

// Counts of pixels past this are past every budget; they stay well within 64 bits when summed.
constexpr int64_t MaxCountedPixels = int64_t{1} << 40;

struct TTileCheck {
  TByteSpan File;
  std::map<uint32_t, int64_t> Checked;  // The pixels of each grid among the tiles, with its own tiles.
};

int64_t PixelsOfTile(TTileCheck& check, const heif::TGrid::TTile& tile, int depth);

// libheif places the tiles of a grid as this does: row by row, each beside the one before, each row below
// the one before and as high as its last tile. ISO/IEC 23008-12 requires them to cover the grid's picture,
// of which libheif would leave the rest as it was allocated. Answers the pixels of the largest tile.
int64_t CheckTiles(TTileCheck& check, const heif::TGrid& grid, int depth) {
  // libheif refuses a grid with another number of tiles itself.
  if (std::ssize(grid.Tiles) != int64_t{grid.Rows} * grid.Columns) return 0;
  int64_t width = std::numeric_limits<int64_t>::max(), height = 0, largest = 0;
  for (int row = 0; row < grid.Rows; ++row) {
    int64_t rowWidth = 0, rowHeight = 0;
    for (int column = 0; column < grid.Columns; ++column) {
      const heif::TGrid::TTile& tile = grid.Tiles[size_t(row) * grid.Columns + column];
      rowWidth += tile.Width;
      rowHeight = tile.Height;
      largest = std::max(largest, PixelsOfTile(check, tile, depth));
    }
    width = std::min(width, rowWidth);
    height += rowHeight;
  }
  if (width < grid.Width || height < grid.Height) {
    throw KivImageException(
        Format("The HEIF grid of %dx%d pixels is not covered by its tiles, which reach %dx%d",
               int64_t{grid.Width}, int64_t{grid.Height}, width, height));
  }
  return largest;
}

// A tile may be a grid itself, which libheif decodes in full, its own tiles a few at a time, for each cell
// that names it.
int64_t PixelsOfTile(TTileCheck& check, const heif::TGrid::TTile& tile, int depth) {
  const int64_t pixels =
      std::min(heif::TGrid{.Width = tile.Width, .Height = tile.Height}.Pixels(), MaxCountedPixels);
  const std::optional<heif::TGrid> grid = heif::GridOf(check.File, tile.Item);
  if (!grid) return pixels;
  if (const auto known = check.Checked.find(tile.Item); known != check.Checked.end()) return known->second;
  if (depth == MaxHeifGridDepth) {
    throw KivImageException(Format("HEIF grids are nested more than %d deep", MaxHeifGridDepth));
  }
  const int64_t tiles =
      std::min<int64_t>(std::ssize(grid->Tiles), heif::DecodingThreads) * CheckTiles(check, *grid, depth + 1);
  const int64_t held =
      std::min(std::max(pixels, std::min(grid->Pixels(), MaxCountedPixels)) + tiles, MaxCountedPixels);
  check.Checked.emplace(tile.Item, held);
  return held;
}

// An item that is open for decoding, with the pixels that decoding it will hold, as the file states its size.
struct TItem {
  heif_item_id ID;
  heif::TImageHandle Handle;
  TSampleLayout Layout;
  TKivPixelFormat Format;
  int64_t PixelsHeld;
};

TItem OpenItem(const heif::TInputFile& file, heif_item_id id, bool narrow) {
  heif::TImageHandle handle = file.Handle(id);
  const TSampleLayout layout{Api().image_handle_has_alpha_channel(handle.get()) != 0,
                             Api().image_handle_get_luma_bits_per_pixel(handle.get()) > 8};
  const int64_t ispe = int64_t{Api().image_handle_get_ispe_width(handle.get())} *
                       std::max(Api().image_handle_get_ispe_height(handle.get()), 0);
  TDecoding decoding{.Pixels = std::max(ispe, int64_t{0})};
  if (const std::optional<heif::TGrid> grid = heif::GridOf(file.Bytes(), id)) {
    TTileCheck check{.File = file.Bytes()};
    decoding = {.Pixels = std::max(decoding.Pixels, grid->Pixels()),
                .TilePixels = CheckTiles(check, *grid, 1),
                .Cells = std::ssize(grid->Tiles)};
  }
  const TKivPixelFormat format = layout.Format(narrow);
  return {id, std::move(handle), layout, format, PixelsHeldDecoding(decoding, layout, format)};
}

void ReadPixels(const heif_image_handle& handle, const TSampleLayout& layout, TKivPixelFormat format,
                bool applyTransformations, TKivCustomImage& image) {
  const heif::TImage decoded = heif::Decode(handle, layout.Chroma(), applyTransformations);
  const auto [width, height] = heif::SizeOf(*decoded);
  int stride = 0;
  const uint8_t* plane = Api().image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
  if (width < 1 || height < 1 || plane == nullptr) throw KivImageException("libheif decoded no pixels");

  const int bits =
      std::clamp(Api().image_get_bits_per_pixel_range(decoded.get(), heif_channel_interleaved), 1, 16);
  image.SetSize(width, height, format);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = plane + ptrdiff_t{y} * stride;
    if (format == pfColor16) {
      layout.Unpack(row, (1u << bits) - 1, image.Row(y));
    } else {
      std::ranges::copy_n(row, std::ssize(image.ByteRow(y)), image.ByteRow(y).begin());
    }
  }
  const auto isPremultiplied = Api().image_is_premultiplied_alpha;
  if (!layout.HasAlpha || isPremultiplied == nullptr || !isPremultiplied(decoded.get())) return;
  if (format == pfColor16) {
    Unpremultiply(image);
  } else {
    UnpremultiplyBytes(image);
  }
}

TBytes BlockData(const heif_image_handle& handle, heif_item_id id) {
  TBytes data(Api().image_handle_get_metadata_size(&handle, id));
  if (!data.empty()) CheckHEIF(Api().image_handle_get_metadata(&handle, id, data.data()));
  return data;
}

// The block starts with the number of bytes to pass over. Empty if it is too short for that.
TBytes ExifOfBlock(TByteSpan block, bool isUpright) {
  if (block.size() < 4 || LoadBE<uint32_t>(block.data()) > block.size() - 4) return {};
  TBytes exif = ToBytes(ExifWithoutHeader(block.subspan(4).subspan(LoadBE<uint32_t>(block.data()))));
  if (isUpright) ExifSetOrientation(exif, 1);
  return exif;
}

std::string_view TextOf(const char* text) { return text == nullptr ? "" : text; }

// Of several blocks of one kind, the first counts.
void ReadMetadata(const heif_image_handle& handle, bool isUpright, TKivCustomImage& image) {
  const int count = Api().image_handle_get_number_of_metadata_blocks(&handle, nullptr);
  std::vector<heif_item_id> ids(count);
  ids.resize(Api().image_handle_get_list_of_metadata_block_IDs(&handle, nullptr, ids.data(), count));
  for (const heif_item_id id : ids) {
    const std::string_view type = TextOf(Api().image_handle_get_metadata_type(&handle, id));
    const std::string_view content = TextOf(Api().image_handle_get_metadata_content_type(&handle, id));
    if (type == "Exif" && image.GetMetadata(MetadataExif).empty()) {
      image.SetMetadata(MetadataExif, ExifOfBlock(BlockData(handle, id), isUpright));
    } else if (type == "mime" && content == "application/rdf+xml" && image.GetMetadata(MetadataXMP).empty()) {
      image.SetMetadata(MetadataXMP, BlockData(handle, id));
    }
  }
}

void ReadProfile(const heif_image_handle& handle, TKivCustomImage& image) {
  const heif_color_profile_type type = Api().image_handle_get_color_profile_type(&handle);
  if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return;
  TBytes profile(Api().image_handle_get_raw_color_profile_size(&handle));
  if (!profile.empty()) CheckHEIF(Api().image_handle_get_raw_color_profile(&handle, profile.data()));
  image.SetMetadata(MetadataICC, std::move(profile));
}

// The EXIF orientation says upright only where libheif has turned the pixels by the file's own properties. A
// file that keeps its turn in EXIF alone, as some writers do, keeps it there.
void ReadItem(const heif::TInputFile& file, const TItem& item, bool applyTransformations,
              TKivCustomImage& image) {
  ReadPixels(*item.Handle, item.Layout, item.Format, applyTransformations, image);
  ReadMetadata(*item.Handle, applyTransformations && heif::TurnsItem(file.Bytes(), item.ID), image);
  ReadProfile(*item.Handle, image);
}

}  // namespace

struct TKivReaderHEIF::TSequence {
  explicit TSequence(TStream& stream) : File(stream.ReadBytes(stream.Remaining())), IDs(File.TopLevelIDs()) {}

  heif::TInputFile File;
  std::vector<heif_item_id> IDs;
  size_t Next = 0;
};

TKivReaderHEIF::TKivReaderHEIF() : TKivCustomImageReader("Not a HEIF file that libheif can read") {}

TKivReaderHEIF::~TKivReaderHEIF() = default;

bool TKivReaderHEIF::InternalCheck(TStream& stream) {
  std::array<uint8_t, 64> start;
  const auto size = static_cast<int>(stream.ReadUpTo(start));
  return size >= 12 && heif::IsAvailable() &&
         Api().check_filetype(start.data(), size) == heif_filetype_yes_supported;
}

void TKivReaderHEIF::InternalRead(TStream& stream, TKivCustomImage& image) {
  const heif::TLibraryGuard guard;
  const TSequence sequence(stream);
  const TItem item = OpenItem(sequence.File, sequence.File.PrimaryID(), NarrowImages);
  ReservePixels(item.PixelsHeld);
  ReadItem(sequence.File, item, ApplyTransformations, image);
}

TKivFramesInfo TKivReaderHEIF::InternalBeginFrames(TStream& stream) {
  const heif::TLibraryGuard guard;
  FSequence = std::make_unique<TSequence>(stream);
  const heif::TImageHandle primary = FSequence->File.Primary();
  return {.Width = Api().image_handle_get_width(primary.get()),
          .Height = Api().image_handle_get_height(primary.get()),
          .FrameCount = static_cast<int>(FSequence->IDs.size())};
}

bool TKivReaderHEIF::InternalReadFrame(TStream&, TKivCustomImage& image, TKivFrameInfo& info) {
  if (FSequence == nullptr || FSequence->Next == FSequence->IDs.size()) return false;
  const heif::TLibraryGuard guard;
  const TItem item = OpenItem(FSequence->File, FSequence->IDs[FSequence->Next], NarrowImages);
  ReservePixels(item.PixelsHeld);
  ReadItem(FSequence->File, item, ApplyTransformations, image);
  info.Kind = fkImage;
  if (Api().image_handle_is_primary_image(item.Handle.get())) info.Name = "primary";
  ++FSequence->Next;
  return true;
}

void TKivReaderHEIF::InternalEndFrames(TStream&) { FSequence.reset(); }

bool RegisterHEIFReaders() {
  const auto add = [](heif::TFormatName name) {
    ImageHandlers().RegisterImageReader<TKivReaderHEIF>(name.TypeName, name.Extensions);
  };
  if (heif::IsAvailable()) add(heif::HEIFName);
  if (HEIFCanDecode(hcAV1)) add(heif::AVIFName);
  return true;
}

}  // namespace kiv
