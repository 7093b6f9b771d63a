// Types and helpers for a JPEG codec. Kiv has none of its own.

#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include <kiv/imaging/kivimgexif.h>
#include <kiv/imaging/resolutionunit.h>

namespace kiv {

// From 1 to 100; other values are clamped.
class TKivJPEGCompressionQuality {
 public:
  constexpr TKivJPEGCompressionQuality(int value) : FValue(std::clamp(value, 1, 100)) {}
  constexpr operator int() const { return FValue; }

 private:
  int FValue;
};

// How far a JPEG library has come, and whom it tells.
struct TKivJPEGProgressManager {
  std::function<void(const TKivJPEGProgressManager&)> OnProgress;
  int64_t PassCounter = 0;
  int64_t PassLimit = 0;
  int CompletedPasses = 0;
  int TotalPasses = 0;
};
using PKivJPEGProgressManager = TKivJPEGProgressManager*;

enum TJPEGScale : uint8_t { jsFullSize, jsHalf, jsQuarter, jsEighth };
enum TJPEGReadPerformance : uint8_t { jpBestQuality, jpBestSpeed };

// The ordinals are the values of the EXIF tag.
enum TExifOrientation : uint8_t {
  eoUnknown,
  eoNormal,
  eoMirrorHor,
  eoRotate180,
  eoMirrorVert,
  eoMirrorHorRot270,
  eoRotate90,
  eoMirrorHorRot90,
  eoRotate270,
};

// What the application segments with these contents start with.
inline constexpr std::string_view JPEGExifHeader = ExifMarkerHeader;
inline constexpr std::string_view JPEGXMPHeader{"http://ns.adobe.com/xap/1.0/\0", 29};
inline constexpr std::string_view JPEGICCHeader{"ICC_PROFILE\0", 12};

// The current error of a JPEG library.
struct TJPEGErrorState {
  int Code = 0;
  std::span<const char* const> MessageTable;  // Patterns by code, from 0 to the last.
  std::string_view StringParameter;
  std::array<int, 8> IntegerParameters{};
};

// Raises KivImageException with the error's message. A pattern that does not fit its parameters stays as it
// is.
[[noreturn]] void RaiseJPEGError(const TJPEGErrorState& error);

// Between the density unit of JFIF and the resolution unit. What is unknown becomes no unit.
constexpr TResolutionUnit Density_UnitToResolutionUnit(uint8_t unit) { return ResolutionUnitOf(unit); }
constexpr uint8_t ResolutionUnitToDensity_Unit(TResolutionUnit unit) { return ResolutionUnitOf(unit); }

}  // namespace kiv
