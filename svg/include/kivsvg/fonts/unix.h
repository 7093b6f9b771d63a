// Finding a font for a character through fontconfig, which is loaded at run time and may be absent.

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <kivsvg/types.h>

namespace kivsvg {

inline constexpr std::string_view SVGFontConfigLibrary = "libfontconfig.so.1";

// Whether that library can be loaded. It is tried once.
bool SVGFontConfigAvailable();

// For one thread at a time. Nothing here raises.
class TSVGFontConfigCoverage : public ISVGFontCoverage {
 public:
  explicit TSVGFontConfigCoverage(std::string_view libraryName = SVGFontConfigLibrary);
  ~TSVGFontConfigCoverage() override;

  // False without the library or its configuration. Every answer is then empty.
  bool Active() const { return FSession != nullptr; }

  // fontconfig's best match. If no installed font has the character, that is one which lacks it.
  std::string CoverFor(char32_t codePoint, const TSVGFontRequest& request) override;

 private:
  struct TSession;
  std::unique_ptr<TSession> FSession;
};

}  // namespace kivsvg
