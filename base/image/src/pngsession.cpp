/*
 * Connects libpng to a TStream and to C++ exceptions, and registers the PNG reader and writer.
 * When the stream fails, Transfer keeps the exception, OnTransfer reports an error to libpng,
 * OnError jumps back to the setjmp in Run, and RaiseFailure throws the kept exception again. So no
 * exception has to unwind through libpng's frames.
 */
#include "pngsession.h"

#include <new>

#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kiv/image/handlers.h>
#include <kiv/image/png.h>

namespace kiv {

TPNGSession::TPNGSession(TStream& stream, TDirection direction) : FStream(stream), FDirection(direction) {
  const bool reads = direction == TDirection::Read;
  const auto create = reads ? png_create_read_struct : png_create_write_struct;
  FPng = create(PNG_LIBPNG_VER_STRING, this, OnError, [](png_structp, png_const_charp) {});
  FInfo = png_create_info_struct(FPng);
  // A null FPng gives a null FInfo too, so this one test covers both. The destructor does not run
  // when a constructor throws, hence the call of Release.
  if (FInfo == nullptr) {
    Release();
    throw std::bad_alloc();
  }
  // Benign errors become warnings, which the empty handler above drops.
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
  // At most 255 characters are copied, so the last one stays zero and ends the text.
  std::string_view(message).copy(text.data(), text.size() - 1);
  png_longjmp(png, 1);
}

void TPNGSession::OnTransfer(png_structp png, png_bytep data, size_t size) {
  if (!static_cast<TPNGSession*>(png_get_io_ptr(png))->Transfer({data, size})) png_error(png, "Stream error");
}

// A chunk's length comes before its data, and libpng takes memory for all of it before reading any: a header
// that claims more than the stream still holds is refused here, before that happens.
void TPNGSession::CheckChunkHeader(std::span<const uint8_t> header) const {
  constexpr int64_t CrcSize = 4;
  if (png_get_io_state(FPng) != (PNG_IO_READING | PNG_IO_CHUNK_HDR) || header.size() != 8) return;
  const int64_t length = png_get_uint_32(header.data());
  // The eight header bytes are already read, so the rest must hold the data and the checksum
  // behind it.
  if (length + CrcSize > FStream.Remaining()) {
    throw EReadError(Format("A PNG chunk of %d bytes is longer than the rest of the stream", length));
  }
}

bool TPNGSession::Transfer(std::span<uint8_t> data) noexcept try {
  if (FDirection == TDirection::Read) {
    FStream.ReadBuffer(data);
    CheckChunkHeader(data);
  } else {
    FStream.WriteBuffer(data);
  }
  return true;
} catch (...) {
  FStreamFailure = std::current_exception();
  return false;
}

void TPNGSession::RaiseFailure() const {
  // The stream's own exception says more than the "Stream error" that libpng was given for it.
  if (FStreamFailure) std::rethrow_exception(FStreamFailure);
  throw PNGImageException(Concat("PNG error: ", FMessage.data()));
}

bool RegisterPNG() {
  constexpr std::string_view TypeName = "Portable Network Graphics";
  return ImageHandlers().RegisterImageReader<TKivReaderPNG>(TypeName, "png") &&
         ImageHandlers().RegisterImageWriter<TKivWriterPNG>(TypeName, "png");
}

}  // namespace kiv
