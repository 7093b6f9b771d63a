// Finding and registering font files.

#include <algorithm>
#include <filesystem>
#include <set>

#include <kiv/core/format.h>
#include <kivsvg/strings.h>

#include "fonts/familynames.h"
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

// As FindWord stops at the first hit, the compound words must stand before the plain ones that
// they contain: "semi condensed" would otherwise be taken for "condensed".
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

// Leaves `result` as it was if no word is found, so a caller can set its default beforehand.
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
  // The canonical path is the same by whichever link a directory is reached, which ends cycles of
  // links. A path that cannot be resolved is skipped.
  if (!visited.insert(fs::canonical(directory, error)).second || error) return;
  std::vector<fs::path> entries;
  for (fs::directory_iterator entry(directory, error); !error && entry != end(entry);
       entry.increment(error)) {
    entries.push_back(entry->path());
  }
  // Directory order is up to the file system. Sorting makes the order of registration repeatable,
  // and that order decides between equally near faces, where NearestEntry keeps the earlier one.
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

// Opens the file at once and registers it only if it can be described. FEntries, FStates and
// FUseOS2Tables run in parallel, so whatever adds to one must add to all three. The chosen generic
// families are forgotten, since the new face may be a better candidate.
bool TSVGFreeTypeProvider::AddFontFile(std::string_view fileName) {
  std::optional<TSVGFontEntry> entry = FLibrary->Describe(std::string(fileName), UseOS2Table);
  if (!entry) return false;
  FEntries.push_back(std::move(*entry));
  FStates.push_back(esDescribed);
  FUseOS2Tables.push_back(UseOS2Table);
  FChosenGenerics = {};
  return true;
}

// A file whose names cannot be read here is opened at once, as FreeType alone can tell what it holds.
bool TSVGFreeTypeProvider::AddWaitingFontFile(const std::string& fileName) {
  const std::optional<std::vector<std::string>> families = SVGPossibleFamilyNames(fileName);
  if (!families) return AddFontFile(fileName);
  for (const std::string& family : *families) {
    std::vector<size_t>& waiting = FWaitingByFamily[kiv::LowerCase(family)];
    // One file often gives the same name several times, as from its UTF-16 and its byte reading.
    // Indices are only appended in rising order, so a look at the last one is enough to keep them
    // unique. The index is that which the entry gets below.
    if (waiting.empty() || waiting.back() != FEntries.size()) waiting.push_back(FEntries.size());
  }
  FEntries.push_back({.FileName = fileName});
  FStates.push_back(esWaiting);
  // The setting is kept as it is now, because Describe may open the file after UseOS2Table has
  // changed.
  FUseOS2Tables.push_back(UseOS2Table);
  FChosenGenerics = {};
  return true;
}

// Settles a waiting entry once, as described or refused; any other state is left alone. A refused
// entry keeps its place, so that indices held elsewhere stay valid until DropRefused.
void TSVGFreeTypeProvider::Describe(size_t index) const {
  if (FStates[index] != esWaiting) return;
  std::optional<TSVGFontEntry> entry = FLibrary->Describe(FEntries[index].FileName, FUseOS2Tables[index]);
  FStates[index] = entry ? esDescribed : esRefused;
  if (entry) FEntries[index] = std::move(*entry);
}

void TSVGFreeTypeProvider::DescribeFamily(std::string_view family) const {
  const auto found = FWaitingByFamily.find(kiv::LowerCase(family));
  if (found == FWaitingByFamily.end()) return;
  for (const size_t index : found->second) Describe(index);
  // Every file listed here is settled now, so the next search for this family has nothing to open.
  // The same indices may still be listed under other names, where Describe passes over them.
  FWaitingByFamily.erase(found);
}

void TSVGFreeTypeProvider::DescribeAll() const {
  for (size_t index = 0; index < FEntries.size(); ++index) Describe(index);
  FWaitingByFamily.clear();
}

// This moves the entries after a refused one, so that the indices found before no longer hold.
void TSVGFreeTypeProvider::DropRefused() const {
  DescribeAll();
  if (std::ranges::find(FStates, esRefused) == FStates.end()) return;
  size_t kept = 0;
  for (size_t index = 0; index < FEntries.size(); ++index) {
    if (FStates[index] == esRefused) continue;
    FEntries[kept] = std::move(FEntries[index]);
    FStates[kept] = FStates[index];
    FUseOS2Tables[kept++] = FUseOS2Tables[index];
  }
  FEntries.resize(kept);
  FStates.resize(kept);
  FUseOS2Tables.resize(kept);
  // The cache holds indices. If entry 1 of three is refused, entry 2 becomes entry 1, and a cached
  // 2 would lie past the end. FWaitingByFamily needs no such care, as DescribeAll has emptied it.
  FCoverCache.clear();
}

// Opens every file still waiting, so that only faces that FreeType could describe are counted.
int TSVGFreeTypeProvider::Count() const {
  DropRefused();
  return static_cast<int>(FEntries.size());
}

bool TSVGFreeTypeProvider::AddFontResource(std::string_view family, int weight, TSVGFontStyle style,
                                           std::string_view fileName) {
  // The file must be described at once: were it left waiting, a later Describe would overwrite the
  // family, weight and style set below.
  if (!AddFontFile(fileName)) return false;
  FEntries.back().Family = family;
  FEntries.back().Weight = weight;
  FEntries.back().Style = style;
  return true;
}

// The result counts the files registered, including waiting ones that may be refused once they are
// opened.
int TSVGFreeTypeProvider::AddFontPath(std::string_view directory) {
  std::set<fs::path> visited;
  std::vector<std::string> files;
  FindFontFiles(directory, visited, files);
  int added = 0;
  for (const std::string& file : files) added += AddWaitingFontFile(file);
  return added;
}

int TSVGFreeTypeProvider::AddSystemFonts() {
  int added = 0;
  for (const std::string_view directory : SVGSystemFontPaths) added += AddFontPath(directory);
  return added;
}

const TSVGFontEntry& TSVGFreeTypeProvider::GetEntry(int index) const {
  // Count comes before the access, so the index is taken in the list without the refused files.
  if (index < 0 || index >= Count()) throw ESVGFreeType(kiv::Format(SErrFontIndexOutOfRange, index));
  return FEntries[index];
}

}  // namespace kivsvg
