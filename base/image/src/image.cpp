/*
 * Stores an image's pixels, gives access to them by colour, and loads and saves whole files. The
 * pixels lie in one buffer without gaps between rows, either as 16-bit colours or in a narrow
 * format of 3 or 4 bytes, and the methods branch on that format. Loading asks the registry for a
 * reader, which fills this image in place; saving chooses a writer by the file's extension.
 * Metadata and extras are kept by name beside the pixels.
 */
#include <kiv/image/image.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <kiv/core/filestream.h>
#include <kiv/core/format.h>
#include <kiv/image/handlers.h>

namespace kiv {
namespace {

// An empty value removes the entry, which matches the getters: they return an empty value for a
// missing name.
template <class TMap>
void SetOrErase(TMap& map, std::string_view name, typename TMap::mapped_type value) {
  if (value.empty()) {
    map.erase(std::string(name));
  } else {
    map.insert_or_assign(std::string(name), std::move(value));
  }
}

// Fresh memory comes page by page as it is first written, and the pages of a large image are many. Where the
// system has larger pages, the whole 2 MiB pieces of the buffer ask for them.
void PreferLargePages([[maybe_unused]] void* memory, [[maybe_unused]] size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t LargePage = uintptr_t{1} << 21;
  // The start is rounded up and the end down to 2 MiB: a buffer from 3 to 9 MiB asks for the range
  // from 4 to 8. Without a whole piece inside, start is not below end and nothing is asked. The
  // result of madvise is ignored because the memory works either way.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(memory) + LargePage - 1) & ~(LargePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(memory) + size) & ~(LargePage - 1);
  if (start < end) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}

// The pixel of a narrow format that starts at `bytes`.
TKivColor NarrowPixel(const uint8_t* bytes, TKivPixelFormat format) {
  // pfRGB8 has no fourth byte to read, so its pixels are opaque.
  return ColorFromBytes(bytes[0], bytes[1], bytes[2], format == pfRGBA8 ? bytes[3] : 255);
}

// Widens the narrow pixels that start at `bytes` into `colors`, as many as it holds.
void WidenPixels(const uint8_t* bytes, TKivPixelFormat format, std::span<TKivColor> colors) {
  for (TKivColor& color : colors) {
    color = NarrowPixel(bytes, format);
    bytes += BytesPerPixel(format);
  }
}

}  // namespace

// The buffer comes from calloc and therefore has to go back through free, not delete.
void TKivCustomImage::TPixelBuffer::TFree::operator()(uint8_t* pixels) const { std::free(pixels); }

TKivCustomImage::TPixelBuffer& TKivCustomImage::TPixelBuffer::operator=(const TPixelBuffer& other) {
  if (this == &other) return *this;
  // Memory of the same size and format is reused; otherwise Resize replaces it. Either way the
  // destination then has room for the bytes copied next.
  Resize(other.Size, other.Format);
  std::copy_n(other.Data.get(), ByteCount(), Data.get());
  return *this;
}

TKivCustomImage::TPixelBuffer& TKivCustomImage::TPixelBuffer::operator=(TPixelBuffer&& other) noexcept {
  // The source is left as an empty pfColor16 image, so its size never describes memory that it has
  // given away.
  Size = std::exchange(other.Size, {});
  Format = std::exchange(other.Format, pfColor16);
  Data = std::move(other.Data);
  return *this;
}

void TKivCustomImage::TPixelBuffer::Resize(TKivImageSize size, TKivPixelFormat format) {
  // An unchanged size and format keep the old pixels, not cleared ones. Code that needs a blank
  // image has to empty it first, as the BMP reader does for run data.
  if (size == Size && format == Format) return;
  if (size.Width < 0 || size.Height < 0) {
    // The qualified name is needed because the Format member hides the function.
    throw KivImageException(kiv::Format("An image cannot be %d by %d pixels", size.Width, size.Height));
  }
  const size_t count = static_cast<size_t>(size.Width) * size.Height;
  // The old buffer goes first so that the two are never held together; a change of size or format
  // therefore loses the pixels.
  Data.reset();
  // calloc returns zeroed memory, which is transparent black, and fails instead of wrapping round
  // when count times pixel size overflows.
  void* memory = count == 0 ? nullptr : std::calloc(count, BytesPerPixel(format));
  if (count != 0 && memory == nullptr) {
    // The old memory is gone by now, so the size has to become empty before the exception leaves.
    Size = {};
    throw KivImageException(
        kiv::Format("No memory for an image of %d by %d pixels", size.Width, size.Height));
  }
  PreferLargePages(memory, count * BytesPerPixel(format));
  Data.reset(static_cast<uint8_t*>(memory));
  Size = size;
  Format = format;
}

void TKivCustomImage::RaiseOutside(int x, int y) const {
  throw KivImageException(Format("Pixel %d, %d lies outside the image of %d by %d", x, y, Width(), Height()));
}

void TKivCustomImage::RaiseNarrow() {
  throw KivImageException("The image has 8 bits a channel; its colours are read through GetColor or ByteRow");
}

TKivColor TKivCustomImage::GetColor(int x, int y) const {
  const size_t index = CheckedIndex(x, y);
  if (PixelFormat() == pfColor16) return Pixels()[index];
  // Pixel 10 of a pfRGB8 image starts at byte 30.
  return NarrowPixel(&Bytes()[index * PixelBytes()], PixelFormat());
}

void TKivCustomImage::SetColor(int x, int y, TKivColor color) {
  const size_t index = CheckedIndex(x, y);
  if (PixelFormat() == pfColor16) {
    Pixels()[index] = color;
    return;
  }
  uint8_t* bytes = &Bytes()[index * PixelBytes()];
  const uint8_t channels[] = {NarrowChannel(color.Red), NarrowChannel(color.Green), NarrowChannel(color.Blue),
                              NarrowChannel(color.Alpha)};
  // Copies 3 or 4 of the channels, so in pfRGB8 the alpha is dropped.
  std::copy_n(channels, PixelBytes(), bytes);
}

void TKivCustomImage::Fill(TKivColor color) {
  if (PixelFormat() == pfColor16) {
    std::ranges::fill(Pixels(), color);
  } else if (!IsEmpty()) {
    SetColor(0, 0, color);
    const std::span<uint8_t> bytes = Bytes();
    // Doubles the filled part with each copy: 5 pixels of 3 bytes grow from 3 to 6 to 12 bytes,
    // and the last copy is cut to the 3 that remain. Source and target do not overlap.
    for (size_t filled = PixelBytes(); filled < bytes.size(); filled *= 2)
      std::copy_n(bytes.begin(), std::min(filled, bytes.size() - filled), bytes.begin() + filled);
  }
}

bool TKivCustomImage::HasTranslucentPixel() const {
  switch (PixelFormat()) {
    case pfColor16:
      return std::ranges::any_of(Pixels(), [](TKivColor color) { return color.Alpha != AlphaOpaque; });
    case pfRGBA8: {
      const std::span<const uint8_t> bytes = Bytes();
      // Alpha is the last of the 4 bytes of a pixel, hence the start at 3.
      for (size_t i = 3; i < bytes.size(); i += 4) {
        if (bytes[i] != 255) return true;
      }
      return false;
    }
    case pfRGB8:
      break;
  }
  return false;
}

// The result points into the image or, for a narrow format, into `buffer`, so it is good until
// that is changed. One buffer can serve row after row.
std::span<const TKivColor> TKivCustomImage::ColorRow(int y, std::vector<TKivColor>& buffer) const {
  if (PixelFormat() == pfColor16) return Row(y);
  buffer.resize(Width());
  WidenPixels(ByteRow(y).data(), PixelFormat(), buffer);
  return buffer;
}

TKivCustomImage TKivCustomImage::Widened() const {
  if (PixelFormat() == pfColor16) return *this;
  TKivCustomImage wide(Width(), Height());
  // The fields are carried over one by one, so a new field of the class has to be added here or
  // narrow images lose it.
  wide.Resolution = Resolution;
  wide.FUsePalette = FUsePalette;
  wide.FMetadata = FMetadata;
  wide.FExtras = FExtras;
  WidenPixels(Bytes().data(), PixelFormat(), wide.Pixels());
  return wide;
}

// The span points at the stored bytes and ends with them, when the entry is replaced or removed or
// the image is destroyed. GetExtra returns a copy instead.
TByteSpan TKivCustomImage::GetMetadata(std::string_view name) const {
  const auto found = FMetadata.find(name);
  return found == FMetadata.end() ? TByteSpan() : found->second;
}

void TKivCustomImage::SetMetadata(std::string_view name, TBytes bytes) {
  SetOrErase(FMetadata, name, std::move(bytes));
}

std::string TKivCustomImage::GetExtra(std::string_view name) const {
  const auto found = FExtras.find(name);
  return found == FExtras.end() ? std::string() : found->second;
}

void TKivCustomImage::SetExtra(std::string_view name, std::string_view value) {
  SetOrErase(FExtras, name, std::string(value));
}

void TKivCustomImage::LoadFromStream(TStream& stream) {
  const TKivReaderClass* reader = ImageHandlers().FindReaderFromStream(stream);
  if (reader == nullptr) throw KivImageException("No reader found for the stream");
  // The search has rewound the stream, so reading starts where it stood. If the read fails part
  // way, the image's earlier contents are not restored.
  reader->Create()->ImageRead(stream, *this);
}

void TKivCustomImage::LoadFromFile(std::string_view path) {
  TFileStream stream(path);
  const TKivReaderClass* reader = ImageHandlers().FindReader(path, stream);
  if (reader == nullptr) throw KivImageException(Format("No reader found for \"%s\"", path));
  reader->Create()->ImageRead(stream, *this);
}

void TKivCustomImage::SaveToFile(std::string_view path) const {
  // Looked up before the file is opened, so an unknown extension touches no file.
  const TKivWriterClass* writer = ImageHandlers().FindWriterFromFileName(path);
  if (writer == nullptr) throw KivImageException(Format("No writer found for \"%s\"", path));
  TFileReplacement file(path);
  writer->Create()->ImageWrite(file.Stream(), *this);
  // Reached only if the writer has not thrown, so an incomplete file is not committed.
  file.Commit();
}

}  // namespace kiv
