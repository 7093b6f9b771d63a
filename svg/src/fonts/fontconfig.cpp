/*
 * Asks fontconfig for the file of a font that covers a character, through a table of functions
 * taken from the shared library at run time. The constructor of the coverage opens a session that
 * holds the library, the table and the loaded configuration, and drops it if there is no
 * configuration; CoverFor then returns an empty name. Otherwise CoverFor describes the wanted font
 * as a pattern, has it completed by the configuration and the defaults, and returns the file of
 * the best match.
 */
#include <kivsvg/fonts/unix.h>

#include <fontconfig/fontconfig.h>

#include <kiv/core/sharedlibrary.h>

#include "fonts/families.h"

namespace kivsvg {
namespace {

// The functions that are used.
struct TFontConfig : kiv::TSharedLibraryTable {
  using TSharedLibraryTable::TSharedLibraryTable;

  KIV_LIBRARY_FUNCTION(FcInitLoadConfigAndFonts);
  KIV_LIBRARY_FUNCTION(FcConfigDestroy);
  KIV_LIBRARY_FUNCTION(FcConfigSubstitute);
  KIV_LIBRARY_FUNCTION(FcDefaultSubstitute);
  KIV_LIBRARY_FUNCTION(FcFontMatch);
  KIV_LIBRARY_FUNCTION(FcCharSetCreate);
  KIV_LIBRARY_FUNCTION(FcCharSetAddChar);
  KIV_LIBRARY_FUNCTION(FcCharSetDestroy);
  KIV_LIBRARY_FUNCTION(FcPatternCreate);
  KIV_LIBRARY_FUNCTION(FcPatternAddCharSet);
  KIV_LIBRARY_FUNCTION(FcPatternAddString);
  KIV_LIBRARY_FUNCTION(FcPatternAddInteger);
  KIV_LIBRARY_FUNCTION(FcPatternGetString);
  KIV_LIBRARY_FUNCTION(FcPatternDestroy);
};

template <class T>
using TOwned = std::unique_ptr<T, void (*)(T*)>;

// Takes the first step that is not above the CSS weight, so the steps must descend: 650 passes 900
// and 700 and stops at 600, demibold. Below 300 it is thin.
int FontConfigWeight(int cssWeight) {
  constexpr std::pair<int, int> Steps[] = {{900, FC_WEIGHT_BLACK},    {700, FC_WEIGHT_BOLD},
                                           {600, FC_WEIGHT_DEMIBOLD}, {500, FC_WEIGHT_MEDIUM},
                                           {400, FC_WEIGHT_REGULAR},  {300, FC_WEIGHT_LIGHT}};
  for (const auto& [least, weight] : Steps) {
    if (cssWeight >= least) return weight;
  }
  return FC_WEIGHT_THIN;
}

}  // namespace

struct TSVGFontConfigCoverage::TSession {
  explicit TSession(std::string_view libraryName) : Library(libraryName) {}

  // The order of the members matters: Api looks into Library, and Config, destroyed first, needs
  // FcConfigDestroy while the library is still loaded. A null Config never calls its deleter.
  kiv::TSharedLibrary Library;
  TFontConfig Api{Library};
  TOwned<FcConfig> Config{Api.IsComplete() ? Api.FcInitLoadConfigAndFonts() : nullptr, Api.FcConfigDestroy};
};

bool SVGFontConfigAvailable() {
  static const bool available = [] {
    const kiv::TSharedLibrary library(SVGFontConfigLibrary);
    return TFontConfig(library).IsComplete();
  }();
  return available;
}

TSVGFontConfigCoverage::TSVGFontConfigCoverage(std::string_view libraryName)
    : FSession(std::make_unique<TSession>(libraryName)) {
  if (!FSession->Config) FSession.reset();
}

TSVGFontConfigCoverage::~TSVGFontConfigCoverage() = default;

std::string TSVGFontConfigCoverage::CoverFor(char32_t codePoint, const TSVGFontRequest& request) {
  if (!FSession) return {};
  const TFontConfig& api = FSession->Api;
  const TOwned<FcCharSet> characters(api.FcCharSetCreate(), api.FcCharSetDestroy);
  const TOwned<FcPattern> pattern(api.FcPatternCreate(), api.FcPatternDestroy);
  if (!characters || !pattern) return {};

  api.FcCharSetAddChar(characters.get(), codePoint);
  api.FcPatternAddCharSet(pattern.get(), FC_CHARSET, characters.get());
  if (const auto names = FamilyNames(request.Families); !names.empty()) {
    const std::string family(names.front());
    api.FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  api.FcPatternAddInteger(pattern.get(), FC_WEIGHT, FontConfigWeight(request.Weight));
  api.FcPatternAddInteger(pattern.get(), FC_SLANT,
                          request.Style == fnNormal ? FC_SLANT_ROMAN : FC_SLANT_ITALIC);
  // Both substitutions must precede FcFontMatch, which expects a completed pattern.
  api.FcConfigSubstitute(FSession->Config.get(), pattern.get(), FcMatchPattern);
  api.FcDefaultSubstitute(pattern.get());

  FcResult result{};
  const TOwned<FcPattern> match(api.FcFontMatch(FSession->Config.get(), pattern.get(), &result),
                                api.FcPatternDestroy);
  FcChar8* file = nullptr;
  if (!match || api.FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return {};
  // The name belongs to `match`, so it is copied into the result before the pattern is destroyed.
  return reinterpret_cast<const char*>(file);
}

}  // namespace kivsvg
