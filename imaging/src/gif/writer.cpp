// A GIF file is a screen descriptor with the colour table, perhaps a block that asks for looping, and for
// each frame perhaps a control block, then a descriptor and the compressed indexes.

#include <kiv/imaging/kivwritegif.h>

#include <algorithm>
#include <optional>

#include <kiv/core/arithmetic.h>
#include <kiv/core/format.h>
#include <kiv/image/handlers.h>
#include <kiv/image/quantizer.h>

#include "gif/colortable.h"
#include "gif/lzwwriter.h"

namespace kiv {
namespace {

using TImages = std::span<const TKivCustomImage* const>;

constexpr int MaxSide = 0xFFFF;

constexpr bool IsTransparent(TKivColor color) { return color.Alpha < 0x7FFF; }
constexpr uint8_t Low(int word) { return static_cast<uint8_t>(word); }
constexpr uint8_t High(int word) { return static_cast<uint8_t>(word >> 8); }

[[noreturn]] void RaiseTooLarge(size_t index, TKivImageSize size) {
  throw KivImageException(
      Format("Image %d is %d by %d, larger than a GIF holds", index, size.Width, size.Height));
}

// The smallest screen that holds each image.
TKivImageSize ScreenFor(TImages images) {
  if (images.empty()) throw KivImageException("No image to write");
  TKivImageSize screen;
  for (size_t i = 0; i < images.size(); ++i) {
    const auto [width, height] = images[i]->Size();
    if (images[i]->IsEmpty())
      throw KivImageException(Format("Image %d is %d by %d, which has no extent", i, width, height));
    if (std::max(width, height) > MaxSide) RaiseTooLarge(i, {width, height});
    screen = {std::max(screen.Width, width), std::max(screen.Height, height)};
  }
  return screen;
}

bool AnyPixel(TImages images, const auto& test) {
  return std::ranges::any_of(
      images, [&](const TKivCustomImage* image) { return std::ranges::any_of(image->Pixels(), test); });
}

TGIFColorTable QuantizeColors(TImages images, int limit) {
  TKivMedianCutQuantizer quantizer;
  for (const TKivCustomImage* image : images) quantizer.Add(*image);
  TGIFColorTable table;
  for (const TKivColor color : quantizer.Palette(limit)) table.Add(GIFColorOf(color), limit);
  return table;
}

TGIFColorTable BuildTable(TImages images, bool useTransparency) {
  const bool needsTransparent = useTransparency && AnyPixel(images, IsTransparent);
  const int limit = TGIFColorTable::Capacity - (needsTransparent ? 1 : 0);
  TGIFColorTable table;
  const auto doesNotFit = [&](TKivColor color) {
    return !(needsTransparent && IsTransparent(color)) && table.Add(GIFColorOf(color), limit) < 0;
  };
  if (AnyPixel(images, doesNotFit)) table = QuantizeColors(images, limit);
  if (needsTransparent) table.AddTransparent();
  return table;
}

void WriteScreen(TStream& stream, TKivImageSize screen, const TGIFColorTable& table) {
  constexpr int HasTable = 0x80;
  const int sizeField = table.BitsPerPixel() - 1;
  TBytes bytes{Low(screen.Width),
               High(screen.Width),
               Low(screen.Height),
               High(screen.Height),
               Low(HasTable | sizeField << 4 | sizeField),
               0,
               0};
  for (int i = 0; i < 1 << table.BitsPerPixel(); ++i) {
    for (const int shift : {16, 8, 0}) bytes.push_back(static_cast<uint8_t>(table.GetColor(i) >> shift));
  }
  stream.WriteText("GIF89a");
  stream.WriteBuffer(bytes);
}

void WriteLooping(TStream& stream, uint16_t repeatCount) {
  stream.WriteText("\x21\xFF\x0BNETSCAPE2.0");
  stream.WriteBuffer(TBytes{3, 1, Low(repeatCount), High(repeatCount), 0});
}

// A frame with transparent pixels is cleared before the next, or else it would show through that.
void WriteControl(TStream& stream, uint16_t delay, int transparentIndex) {
  constexpr uint8_t Keep = 1 << 2;
  constexpr uint8_t ClearWithTransparency = 2 << 2 | 1;
  stream.WriteBuffer(TBytes{0x21, 0xF9, 4, transparentIndex < 0 ? Keep : ClearWithTransparency, Low(delay),
                            High(delay), Low(std::max(transparentIndex, 0)), 0});
}

void WriteFrameData(TStream& stream, const TKivCustomImage& image, TGIFColorTable& table) {
  const auto [width, height] = image.Size();
  stream.WriteBuffer(TBytes{0x2C, 0, 0, 0, 0, Low(width), High(width), Low(height), High(height), 0,
                            Low(table.BitsPerPixel())});
  TGIFLZWWriter coder(stream, table.BitsPerPixel());
  const int transparent = table.TransparentIndex();
  for (const TKivColor color : image.Pixels()) {
    coder.Add(Low(transparent >= 0 && IsTransparent(color) ? transparent : table.Nearest(GIFColorOf(color))));
  }
  coder.Finish();
}

// Without a repeat count, an animation plays once.
void WriteFrames(TStream& stream, const TKivWriterGIF& options, TImages images,
                 std::span<const uint16_t> delays, std::optional<uint16_t> repeatCount) {
  const TKivImageSize screen = ScreenFor(images);
  TGIFColorTable table = BuildTable(images, options.UseTransparency);
  const bool isAnimation = images.size() > 1;

  WriteScreen(stream, screen, table);
  if (isAnimation && repeatCount) WriteLooping(stream, *repeatCount);
  for (size_t i = 0; i < images.size(); ++i) {
    if (isAnimation || table.TransparentIndex() >= 0) {
      WriteControl(stream, i < delays.size() ? delays[i] : options.DefaultDelay, table.TransparentIndex());
    }
    WriteFrameData(stream, *images[i], table);
  }
  stream.WriteText(";");
}

// The file counts the plays after the first.
std::optional<uint16_t> RepeatCountOf(int playCount) {
  if (playCount == 1) return std::nullopt;
  return Saturate<uint16_t>(int64_t{playCount} - 1);
}

}  // namespace

void TKivWriterGIF::ImagesWrite(TStream& stream, TImages images, std::span<const uint16_t> delays) {
  WriteFrames(stream, *this, images, delays, RepeatCount);
}

void TKivWriterGIF::CheckImageSize(TKivImageSize size) const {
  if (std::max(size.Width, size.Height) > MaxSide) RaiseTooLarge(0, size);
}

void TKivWriterGIF::InternalWrite(TStream& stream, const TKivCustomImage& image) {
  ImagesWrite(stream, std::array{&image});
}

void TKivWriterGIF::InternalBeginFrames(TStream&, const TKivFramesInfo&) {
  FFrames.clear();
  FDelays.clear();
}

void TKivWriterGIF::InternalWriteFrame(TStream&, const TKivCustomImage& image, const TKivFrameInfo& info) {
  FFrames.push_back(image);
  FDelays.push_back(Saturate<uint16_t>((uint64_t{info.Duration} + 5) / 10));
}

void TKivWriterGIF::InternalEndFrames(TStream& stream) {
  const std::vector<TKivMemoryImage> frames = std::exchange(FFrames, {});
  std::vector<const TKivCustomImage*> images;
  for (const TKivMemoryImage& frame : frames) images.push_back(&frame);
  WriteFrames(stream, *this, images, std::exchange(FDelays, {}), RepeatCountOf(FramesInfo().LoopCount));
}

bool RegisterGIFWriter() { return ImageHandlers().RegisterImageWriter<TKivWriterGIF>("GIF Graphics", "gif"); }

}  // namespace kiv
