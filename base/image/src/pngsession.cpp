#include "pngsession.h"

#include <new>

#include <kiv/core/text.h>
#include <kiv/image/handlers.h>
#include <kiv/image/png.h>

namespace kiv {

TPNGSession::TPNGSession(TStream& stream, TDirection direction) : FStream(stream), FDirection(direction) {
  const bool reads = direction == TDirection::Read;
  const auto create = reads ? png_create_read_struct : png_create_write_struct;
  FPng = create(PNG_LIBPNG_VER_STRING, this, OnError, [](png_structp, png_const_charp) {});
  FInfo = png_create_info_struct(FPng);
  if (FInfo == nullptr) {
    Release();
    throw std::bad_alloc();
  }
  png_set_benign_errors(FPng, 1);
  png_set_user_limits(FPng, MaxImagePixels, MaxImagePixels);
  if (reads) {
    png_set_read_fn(FPng, this, OnTransfer);
  } else {
    png_set_write_fn(FPng, this, OnTransfer, [](png_structp) {});
  }
}

void TPNGSession::Release() {
  if (FDirection == TDirection::Read) {
    png_destroy_read_struct(&FPng, &FInfo, nullptr);
  } else {
    png_destroy_write_struct(&FPng, &FInfo);
  }
}

void TPNGSession::OnError(png_structp png, png_const_charp message) {
  auto& text = static_cast<TPNGSession*>(png_get_error_ptr(png))->FMessage;
  std::string_view(message).copy(text.data(), text.size() - 1);
  png_longjmp(png, 1);
}

void TPNGSession::OnTransfer(png_structp png, png_bytep data, size_t size) {
  if (!static_cast<TPNGSession*>(png_get_io_ptr(png))->Transfer({data, size})) png_error(png, "Stream error");
}

bool TPNGSession::Transfer(std::span<uint8_t> data) noexcept try {
  if (FDirection == TDirection::Read) {
    FStream.ReadBuffer(data);
  } else {
    FStream.WriteBuffer(data);
  }
  return true;
} catch (...) {
  FStreamFailure = std::current_exception();
  return false;
}

void TPNGSession::RaiseFailure() const {
  if (FStreamFailure) std::rethrow_exception(FStreamFailure);
  throw PNGImageException(Concat("PNG error: ", FMessage.data()));
}

bool RegisterPNG() {
  constexpr std::string_view TypeName = "Portable Network Graphics";
  return ImageHandlers().RegisterImageReader<TKivReaderPNG>(TypeName, "png") &&
         ImageHandlers().RegisterImageWriter<TKivWriterPNG>(TypeName, "png");
}

}  // namespace kiv
