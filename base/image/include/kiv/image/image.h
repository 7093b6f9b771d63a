// Images in memory. Threads may share one that none of them changes.

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/bytes.h>
#include <kiv/core/errors.h>
#include <kiv/core/stream.h>
#include <kiv/image/color.h>

namespace kiv {

// The root of the errors of images and their codecs.
class KivImageException : public EError {
 public:
  using EError::EError;
};

// No reader makes a larger image from a header. That is 16384 by 16384 pixels, or 2 GiB.
inline constexpr int64_t MaxImagePixels = int64_t{1} << 28;

// What one read may hold unless its reader is told otherwise: all images or frames of a file together.
inline constexpr int64_t MaxReadPixels = MaxImagePixels;

struct TKivImageSize {
  int Width = 0;
  int Height = 0;

  bool operator==(const TKivImageSize&) const = default;
};

enum TResolutionUnit : uint8_t { ruNone, ruPixelsPerInch, ruPixelsPerCentimeter };

// With ruNone, only the ratio of the two numbers has a meaning. Zeros say that nothing is known.
struct TKivResolution {
  TResolutionUnit Unit = ruNone;
  double X = 0;
  double Y = 0;
};

// The names of the metadata blobs that codecs read and write.
inline constexpr std::string_view MetadataICC = "icc";
inline constexpr std::string_view MetadataExif = "exif";
inline constexpr std::string_view MetadataXMP = "xmp";

using TKivMetadata = std::map<std::string, TBytes, std::less<>>;

// How an image keeps its pixels. A picture of no more than 8 bits a channel fits the narrow formats, which
// take half or three eighths of the memory.
enum TKivPixelFormat : uint8_t {
  pfColor16,  // TKivColor: 16 bits a channel, 8 bytes a pixel.
  pfRGBA8,    // Red, green, blue and alpha in 4 bytes.
  pfRGB8,     // Red, green and blue in 3 bytes; every pixel is opaque.
};

constexpr int BytesPerPixel(TKivPixelFormat format) {
  constexpr int Sizes[] = {sizeof(TKivColor), 4, 3};
  return Sizes[format];
}

// A rectangle of pixels that lie row after row, top first and without gaps, with what its file said about
// it. It is a value: a copy has its own pixels, and one that was moved from is empty. Its pixels are
// TKivColor unless a reader that was allowed to gave it a narrow format (see TKivPixelFormat); GetColor and
// SetColor work in every format, Pixels and Row in pfColor16 alone, Bytes, ByteRow and ColorRow in every one.
class TKivCustomImage {
 public:
  TKivCustomImage() = default;

  // A transparent image. See SetSize.
  TKivCustomImage(int width, int height, TKivPixelFormat format = pfColor16) {
    FPixels.Resize({width, height}, format);
  }

  TKivCustomImage(const TKivCustomImage&) = default;
  TKivCustomImage(TKivCustomImage&&) noexcept = default;
  TKivCustomImage& operator=(const TKivCustomImage&) = default;
  TKivCustomImage& operator=(TKivCustomImage&&) noexcept = default;
  virtual ~TKivCustomImage() = default;

  int Width() const { return FPixels.Size.Width; }
  int Height() const { return FPixels.Size.Height; }
  TKivImageSize Size() const { return FPixels.Size; }
  bool IsEmpty() const { return FPixels.Count() == 0; }

  TKivPixelFormat PixelFormat() const { return FPixels.Format; }

  // At another size or format every pixel becomes transparent, or black in pfRGB8; at the same size and
  // format nothing changes. Metadata and extras stay. Raises KivImageException for a negative size, or one
  // for which there is no memory.
  void SetSize(int width, int height, TKivPixelFormat format = pfColor16) {
    FPixels.Resize({width, height}, format);
  }

  // All pixels, and those of row `y`, which must exist. Valid until the size or format changes. These raise
  // KivImageException unless the format is pfColor16.
  std::span<TKivColor> Pixels() { return {Colors(), FPixels.Count()}; }
  std::span<const TKivColor> Pixels() const { return {Colors(), FPixels.Count()}; }
  std::span<TKivColor> Row(int y) { return Pixels().subspan(RowStart(y), Width()); }
  std::span<const TKivColor> Row(int y) const { return Pixels().subspan(RowStart(y), Width()); }

  // The bytes of all pixels in any format, BytesPerPixel(PixelFormat()) to a pixel, and those of row `y`.
  std::span<uint8_t> Bytes() { return {FPixels.Data.get(), FPixels.ByteCount()}; }
  std::span<const uint8_t> Bytes() const { return {FPixels.Data.get(), FPixels.ByteCount()}; }
  std::span<uint8_t> ByteRow(int y) { return Bytes().subspan(RowStart(y) * PixelBytes(), RowBytes()); }
  std::span<const uint8_t> ByteRow(int y) const {
    return Bytes().subspan(RowStart(y) * PixelBytes(), RowBytes());
  }

  // Row `y` in TKivColor, whatever the format: the image's own in pfColor16, otherwise widened into
  // `buffer`. Valid until the image or the buffer changes.
  std::span<const TKivColor> ColorRow(int y, std::vector<TKivColor>& buffer) const;

  // A copy with the same pixels, metadata and extras in pfColor16.
  TKivCustomImage Widened() const;

  // One pixel. These raise KivImageException for a position outside the image. A narrow format keeps the
  // high byte of each channel, and pfRGB8 no alpha.
  TKivColor GetColor(int x, int y) const;
  void SetColor(int x, int y, TKivColor color);

  void Fill(TKivColor color);

  // Whether any pixel is less than opaque.
  bool HasTranslucentPixel() const;

  // Whether the colours came out of a palette. The pixels hold full colours either way.
  bool UsePalette() const { return FUsePalette; }
  void SetUsePalette(bool usePalette) { FUsePalette = usePalette; }

  TKivResolution Resolution;

  // Blobs by name. One that is absent reads as empty, and setting an empty one removes it.
  TByteSpan GetMetadata(std::string_view name) const;
  void SetMetadata(std::string_view name, TBytes bytes);
  void ClearMetadata() { FMetadata.clear(); }
  const TKivMetadata& Metadata() const { return FMetadata; }

  // Texts by name, with the same rules.
  std::string GetExtra(std::string_view name) const;
  void SetExtra(std::string_view name, std::string_view value);

  // Reads with the registered reader that knows the content (see <kiv/image/handlers.h>). Raises
  // KivImageException if there is none, and whatever the reader raises.
  void LoadFromStream(TStream& stream);
  void LoadFromFile(std::string_view path);

  // Writes with the registered writer for the name's extension, or raises KivImageException. After any
  // failure, a file of that name is as it was.
  void SaveToFile(std::string_view path) const;

 private:
  // Its memory comes zeroed from the system, so a large image costs only as much as is written to it.
  struct TPixelBuffer {
    struct TFree {
      void operator()(uint8_t* pixels) const;
    };

    TPixelBuffer() = default;
    TPixelBuffer(const TPixelBuffer& other) { *this = other; }
    TPixelBuffer(TPixelBuffer&& other) noexcept { *this = std::move(other); }
    TPixelBuffer& operator=(const TPixelBuffer& other);
    TPixelBuffer& operator=(TPixelBuffer&& other) noexcept;

    size_t Count() const { return static_cast<size_t>(Size.Width) * Size.Height; }
    size_t ByteCount() const { return Count() * BytesPerPixel(Format); }
    void Resize(TKivImageSize size, TKivPixelFormat format);

    TKivImageSize Size;
    TKivPixelFormat Format = pfColor16;
    std::unique_ptr<uint8_t, TFree> Data;
  };

  TKivColor* Colors() const {
    if (FPixels.Format != pfColor16) RaiseNarrow();
    return reinterpret_cast<TKivColor*>(FPixels.Data.get());
  }
  size_t PixelBytes() const { return BytesPerPixel(FPixels.Format); }
  size_t RowBytes() const { return PixelBytes() * Width(); }
  size_t RowStart(int y) const { return static_cast<size_t>(y) * Width(); }
  size_t CheckedIndex(int x, int y) const {
    if (x < 0 || x >= Width() || y < 0 || y >= Height()) RaiseOutside(x, y);
    return RowStart(y) + x;
  }
  [[noreturn]] void RaiseOutside(int x, int y) const;
  [[noreturn]] static void RaiseNarrow();

  TPixelBuffer FPixels;
  bool FUsePalette = false;
  TKivMetadata FMetadata;
  std::map<std::string, std::string, std::less<>> FExtras;
};

// Every image keeps its pixels in memory; descendants only add to that.
using TKivMemoryImage = TKivCustomImage;

}  // namespace kiv
