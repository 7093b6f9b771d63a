// What the HEIF and AVIF codecs share. They work through libheif, which is loaded when it is first needed.

#pragma once

#include <array>
#include <cfenv>
#include <cstdint>
#include <string>
#include <string_view>

#include <kiv/image/image.h>

struct heif_error;

namespace kiv {

enum THEIFCompression : uint8_t { hcHEVC, hcAV1 };

// For each compression, libheif's code and its name.
inline constexpr std::array<int, 2> HEIFCompressionFormats{1, 4};
inline constexpr std::array<std::string_view, 2> HEIFCompressionNames{"HEVC", "AV1"};

// An error that libheif reported.
class EHEIFError : public KivImageException {
 public:
  explicit EHEIFError(const heif_error& error);

  int Code() const { return FCode; }
  int SubCode() const { return FSubCode; }

 private:
  int FCode;
  int FSubCode;
};

// Raises EHEIFError unless `error` says success.
void CheckHEIF(const heif_error& error);

// Whether libheif is installed, and has such a decoder or encoder.
bool HEIFCanDecode(THEIFCompression compression);
bool HEIFCanEncode(THEIFCompression compression);

// The codecs inside libheif count on floating-point exceptions being masked. The first masks them, and
// returns the state that the second restores.
std::fenv_t HEIFEnterLibrary();
void HEIFLeaveLibrary(const std::fenv_t& state);

}  // namespace kiv
