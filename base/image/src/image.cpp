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
  const uintptr_t start = (reinterpret_cast<uintptr_t>(memory) + LargePage - 1) & ~(LargePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(memory) + size) & ~(LargePage - 1);
  if (start < end) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}

}  // namespace

void TKivCustomImage::TPixelBuffer::TFree::operator()(TKivColor* pixels) const { std::free(pixels); }

TKivCustomImage::TPixelBuffer& TKivCustomImage::TPixelBuffer::operator=(const TPixelBuffer& other) {
  if (this == &other) return *this;
  Resize(other.Size);
  std::copy_n(other.Data.get(), Count(), Data.get());
  return *this;
}

TKivCustomImage::TPixelBuffer& TKivCustomImage::TPixelBuffer::operator=(TPixelBuffer&& other) noexcept {
  Size = std::exchange(other.Size, {});
  Data = std::move(other.Data);
  return *this;
}

void TKivCustomImage::TPixelBuffer::Resize(TKivImageSize size) {
  if (size == Size) return;
  if (size.Width < 0 || size.Height < 0) {
    throw KivImageException(Format("An image cannot be %d by %d pixels", size.Width, size.Height));
  }
  const size_t count = static_cast<size_t>(size.Width) * size.Height;
  void* memory = count == 0 ? nullptr : std::calloc(count, sizeof(TKivColor));
  if (count != 0 && memory == nullptr) {
    throw KivImageException(Format("No memory for an image of %d by %d pixels", size.Width, size.Height));
  }
  PreferLargePages(memory, count * sizeof(TKivColor));
  Data.reset(static_cast<TKivColor*>(memory));
  Size = size;
}

void TKivCustomImage::RaiseOutside(int x, int y) const {
  throw KivImageException(Format("Pixel %d, %d lies outside the image of %d by %d", x, y, Width(), Height()));
}

void TKivCustomImage::Fill(TKivColor color) { std::ranges::fill(Pixels(), color); }

bool TKivCustomImage::HasTranslucentPixel() const {
  return std::ranges::any_of(Pixels(), [](TKivColor color) { return color.Alpha != AlphaOpaque; });
}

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
  reader->Create()->ImageRead(stream, *this);
}

void TKivCustomImage::LoadFromFile(std::string_view path) {
  TFileStream stream(path);
  const TKivReaderClass* reader = ImageHandlers().FindReader(path, stream);
  if (reader == nullptr) throw KivImageException(Format("No reader found for \"%s\"", path));
  reader->Create()->ImageRead(stream, *this);
}

void TKivCustomImage::SaveToFile(std::string_view path) const {
  const TKivWriterClass* writer = ImageHandlers().FindWriterFromFileName(path);
  if (writer == nullptr) throw KivImageException(Format("No writer found for \"%s\"", path));
  TFileReplacement file(path);
  writer->Create()->ImageWrite(file.Stream(), *this);
  file.Commit();
}

}  // namespace kiv
