// Finding and registering font files.

#include <algorithm>
#include <filesystem>
#include <set>

#include <kiv/core/format.h>
#include <kivsvg/strings.h>

#include "fonts/freetypeface.h"

namespace kivsvg {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view FontExtensions[] = {".ttf", ".otf", ".ttc", ".pfb", ".woff", ".woff2"};

// The first word that a name contains decides.
constexpr std::pair<std::string_view, int> WeightWords[] = {
    {"thin", 100},        {"hairline", 100},  {"extralight", 200}, {"extra light", 200}, {"ultralight", 200},
    {"ultra light", 200}, {"light", 300},     {"extrabold", 800},  {"extra bold", 800},  {"ultrabold", 800},
    {"ultra bold", 800},  {"black", 900},     {"heavy", 900},      {"semibold", 600},    {"semi bold", 600},
    {"demibold", 600},    {"demi bold", 600}, {"bold", 700},       {"medium", 500}};

constexpr std::pair<std::string_view, TSVGFontStretch> StretchWords[] = {
    {"ultra condensed", fsUltraCondensed},
    {"ultracondensed", fsUltraCondensed},
    {"extra condensed", fsExtraCondensed},
    {"extracondensed", fsExtraCondensed},
    {"semi condensed", fsSemiCondensed},
    {"semicondensed", fsSemiCondensed},
    {"condensed", fsCondensed},
    {"narrow", fsCondensed},
    {"ultra expanded", fsUltraExpanded},
    {"ultraexpanded", fsUltraExpanded},
    {"extra expanded", fsExtraExpanded},
    {"extraexpanded", fsExtraExpanded},
    {"semi expanded", fsSemiExpanded},
    {"semiexpanded", fsSemiExpanded},
    {"expanded", fsExpanded},
    {"extended", fsExpanded}};

template <class TValue>
bool FindWord(std::string_view name, const auto& words, TValue& result) {
  for (const auto& [word, value] : words) {
    if (!kiv::ContainsText(name, word)) continue;
    result = value;
    return true;
  }
  return false;
}

// Follows symbolic links, but enters no directory twice.
void FindFontFiles(const fs::path& directory, std::set<fs::path>& visited, std::vector<std::string>& files) {
  std::error_code error;
  if (!visited.insert(fs::canonical(directory, error)).second || error) return;
  std::vector<fs::path> entries;
  for (fs::directory_iterator entry(directory, error); !error && entry != end(entry);
       entry.increment(error)) {
    entries.push_back(entry->path());
  }
  std::ranges::sort(entries);
  for (const fs::path& entry : entries) {
    if (fs::is_directory(entry, error)) {
      FindFontFiles(entry, visited, files);
    } else if (IsFontFile(entry.native())) {
      files.push_back(entry.native());
    }
  }
}

}  // namespace

bool SVGWeightOfFaceName(std::string_view styleName, int& weight) {
  return FindWord(styleName, WeightWords, weight);
}

bool SVGStretchOfFaceName(std::string_view name, TSVGFontStretch& stretch) {
  return FindWord(name, StretchWords, stretch);
}

bool IsFontFile(std::string_view fileName) {
  return std::ranges::any_of(
      FontExtensions, [&](std::string_view extension) { return kiv::EndsWithText(fileName, extension); });
}

TSVGFreeTypeProvider::TSVGFreeTypeProvider() : FLibrary(std::make_unique<TFreeTypeLibrary>()) {}
TSVGFreeTypeProvider::~TSVGFreeTypeProvider() = default;

bool TSVGFreeTypeProvider::Initialized() const { return FLibrary->IsInitialized(); }

bool TSVGFreeTypeProvider::AddFontFile(std::string_view fileName) {
  std::optional<TSVGFontEntry> entry = FLibrary->Describe(std::string(fileName), UseOS2Table);
  if (!entry) return false;
  FEntries.push_back(std::move(*entry));
  FChosenGenerics = {};
  return true;
}

bool TSVGFreeTypeProvider::AddFontResource(std::string_view family, int weight, TSVGFontStyle style,
                                           std::string_view fileName) {
  if (!AddFontFile(fileName)) return false;
  FEntries.back().Family = family;
  FEntries.back().Weight = weight;
  FEntries.back().Style = style;
  return true;
}

int TSVGFreeTypeProvider::AddFontPath(std::string_view directory) {
  std::set<fs::path> visited;
  std::vector<std::string> files;
  FindFontFiles(directory, visited, files);
  int added = 0;
  for (const std::string& file : files) added += AddFontFile(file);
  return added;
}

int TSVGFreeTypeProvider::AddSystemFonts() {
  int added = 0;
  for (const std::string_view directory : SVGSystemFontPaths) added += AddFontPath(directory);
  return added;
}

const TSVGFontEntry& TSVGFreeTypeProvider::GetEntry(int index) const {
  if (index < 0 || index >= Count()) throw ESVGFreeType(kiv::Format(SErrFontIndexOutOfRange, index));
  return FEntries[index];
}

}  // namespace kivsvg
