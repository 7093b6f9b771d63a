#pragma once

#include <png.h>

#include <array>
#include <csetjmp>
#include <exception>

#include <kiv/core/stream.h>

namespace kiv {

// libpng's state for reading or writing one file. It turns the library's long jumps into exceptions, and
// carries those of the stream around the library's frames.
class TPNGSession {
 public:
  enum class TDirection : uint8_t { Read, Write };

  TPNGSession(TStream& stream, TDirection direction);
  TPNGSession(const TPNGSession&) = delete;
  TPNGSession& operator=(const TPNGSession&) = delete;
  ~TPNGSession() { Release(); }

  png_structp Png() const { return FPng; }
  png_infop Info() const { return FInfo; }

  // Every call of libpng that can fail goes through here. `calls` must hold nothing that has a destructor.
  template <class TCalls>
  void Run(const TCalls& calls) {
    if (setjmp(png_jmpbuf(FPng)) != 0) RaiseFailure();
    calls();
  }

 private:
  [[noreturn]] static void OnError(png_structp png, png_const_charp message);
  static void OnTransfer(png_structp png, png_bytep data, size_t size);
  bool Transfer(std::span<uint8_t> data) noexcept;
  void CheckChunkHeader(std::span<const uint8_t> header) const;
  [[noreturn]] void RaiseFailure() const;
  void Release();

  TStream& FStream;
  TDirection FDirection;
  png_structp FPng = nullptr;
  png_infop FInfo = nullptr;
  std::array<char, 256> FMessage{};
  std::exception_ptr FStreamFailure;
};

}  // namespace kiv
