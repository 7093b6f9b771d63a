// Fonts from files, through FreeType. Link with kiv::svg_fonts.

#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <kivsvg/types.h>

namespace kivsvg {

class ESVGFreeType : public ESVGError {
 public:
  using ESVGError::ESVGError;
};

// A registered face.
struct TSVGFontEntry {
  std::string FileName;
  std::string Family;
  int Weight = 400;
  TSVGFontStyle Style = fnNormal;
  TSVGFontStretch Stretch = fsNormal;
};

// What words such as "SemiBold" and "Condensed" in a face's name say. False if there is none.
bool SVGWeightOfFaceName(std::string_view styleName, int& weight);
bool SVGStretchOfFaceName(std::string_view name, TSVGFontStretch& stretch);

inline constexpr std::string_view SVGSystemFontPaths[] = {"/usr/share/fonts", "/usr/local/share/fonts"};

// Goes by the extension.
bool IsFontFile(std::string_view fileName);

// How far a face is from what is wanted: the slant counts most, then the width, then the weight.
int64_t FaceGap(const TSVGFontEntry& entry, int weight, TSVGFontStyle style, TSVGFontStretch stretch);

class TFreeTypeLibrary;

// Chooses among registered font files, and makes a face bold or oblique where the family lacks one. Of a
// collection it uses the first face. Each font that it resolves is a new object that lives as long as the
// provider, which serves one thread at a time together with its fonts.
class TSVGFreeTypeProvider : public ISVGFontProvider {
 public:
  TSVGFreeTypeProvider();
  ~TSVGFreeTypeProvider() override;

  std::string DefaultFamily;             // Tried when no family of a request is registered.
  ISVGFontCoverage* Coverage = nullptr;  // Asked for characters that the requested families lack. Borrowed.
  bool UseOS2Table = true;               // For the weight and width of faces whose names do not tell.
  bool Kerning = false;                  // For the fonts resolved from now on: `kern`, else GPOS.

  // False if FreeType could not start. The provider then stays empty.
  bool Initialized() const;

  // False for what is not a regular file with a font in it.
  bool AddFontFile(std::string_view fileName);

  // These add the font files in and below directories, in the order of their names, and return how many.
  // A file is opened only when a family that it may have is first asked for, so that one whose face
  // FreeType then refuses is counted here but not among the entries.
  int AddFontPath(std::string_view directory);
  int AddSystemFonts();

  // These open every file still waiting first and drop those that FreeType refuses, which moves the entries
  // after them. GetEntry raises ESVGFreeType for an index out of range.
  int Count() const;
  const TSVGFontEntry& GetEntry(int index) const;

  // Family names compare in any case. FamilyLike gives the first that has `word` but not `exclude`, or
  // nothing.
  bool HasFamily(std::string_view family) const;
  std::string FamilyLike(std::string_view word, std::string_view exclude = {}) const;

  // The family that stands for a generic one: chosen among those registered, unless it was set.
  std::string GetGenericFamily(TSVGGenericFamily generic);
  void SetGenericFamily(TSVGGenericFamily generic, std::string_view family);

  // The entry with the least FaceGap, and of those the first; or -1.
  int IndexOfFamily(std::string_view family, int weight, TSVGFontStyle style, TSVGFontStretch stretch) const;
  int IndexOfGeneric(TSVGGenericFamily generic, int weight, TSVGFontStyle style, TSVGFontStretch stretch);
  int IndexOfStyle(int weight, TSVGFontStyle style, TSVGFontStretch stretch) const;

  ISVGFont* ResolveFont(const TSVGFontRequest& request) override;
  ISVGFont* ResolveCover(char32_t codePoint, const TSVGFontRequest& request) override;
  bool AddFontResource(std::string_view family, int weight, TSVGFontStyle style,
                       std::string_view fileName) override;

 private:
  std::string ChooseGenericFamily(TSVGGenericFamily generic);
  int IndexOfName(std::string_view name, const TSVGFontRequest& request);
  int IndexOfRequest(const TSVGFontRequest& request);
  int IndexOfCover(char32_t codePoint, const TSVGFontRequest& request);
  ISVGFont* CreateFont(int index, const TSVGFontRequest& request);

  // Entries wait with their file name alone until they are described.
  enum TEntryState { esDescribed, esWaiting, esRefused };
  bool AddWaitingFontFile(const std::string& fileName);
  void Describe(size_t index) const;
  void DescribeFamily(std::string_view family) const;
  void DescribeAll() const;
  void DropRefused() const;

  std::unique_ptr<TFreeTypeLibrary> FLibrary;
  mutable std::vector<TSVGFontEntry> FEntries;
  mutable std::vector<TEntryState> FStates;
  mutable std::vector<bool> FUseOS2Tables;  // As it was set when each file was added.
  mutable std::unordered_map<std::string, std::vector<size_t>> FWaitingByFamily;  // Names in lower case.
  std::vector<std::unique_ptr<ISVGFont>> FFonts;
  std::array<std::optional<std::string>, gfMonospace + 1> FSetGenerics;
  std::array<std::optional<std::string>, gfMonospace + 1> FChosenGenerics;
  mutable std::unordered_map<char32_t, int> FCoverCache;
};

}  // namespace kivsvg
