// Choosing a registered face for a request.

#include <algorithm>
#include <cstdlib>

#include "fonts/families.h"
#include "fonts/freetypeface.h"

namespace kivsvg {
namespace {

// The families that may stand for each generic one, best first, in the order of TSVGGenericFamily.
constexpr std::string_view GenericCandidates[] = {
    "",
    ("Liberation Serif,DejaVu Serif,Times New Roman,Times,Nimbus Roman,FreeSerif,Noto Serif,Bitstream Vera "
     "Serif"),
    "Liberation Sans,DejaVu Sans,Arial,Helvetica,Nimbus Sans,FreeSans,Noto Sans,Bitstream Vera Sans",
    "Comic Sans MS,URW Chancery L,Z003,Apple Chancery",
    "Impact,Papyrus,D050000L,Copperplate",
    ("Liberation Mono,DejaVu Sans Mono,Courier New,Courier,Nimbus Mono PS,FreeMono,Noto Sans Mono,"
     "Bitstream Vera Sans Mono")};

// Returns the accepted entry with the least FaceGap, the earliest of several equals, or -1 if none
// is accepted.
template <class TAccept>
int NearestEntry(const std::vector<TSVGFontEntry>& entries, int weight, TSVGFontStyle style,
                 TSVGFontStretch stretch, TAccept accept) {
  int nearest = -1;
  int64_t leastGap = INT64_MAX;
  for (int index = 0; index < std::ssize(entries); ++index) {
    if (!accept(index)) continue;
    if (const int64_t gap = FaceGap(entries[index], weight, style, stretch); gap < leastGap) {
      leastGap = gap;
      nearest = index;
    }
  }
  return nearest;
}

}  // namespace

// Slant outweighs stretch, and one step of stretch outweighs any difference in weight below 1000.
// For an upright 400, an upright 700 of the same stretch has a gap of 300, an italic 400 one of
// 100000, so the bold face wins. Italic and oblique count as the same slant.
int64_t FaceGap(const TSVGFontEntry& entry, int weight, TSVGFontStyle style, TSVGFontStretch stretch) {
  const bool slantDiffers = (entry.Style == fnNormal) != (style == fnNormal);
  return (slantDiffers ? 100000 : 0) + std::abs(entry.Stretch - stretch) * 1000 +
         std::abs(int64_t{entry.Weight} - weight);
}

bool TSVGFreeTypeProvider::HasFamily(std::string_view family) const {
  // The weight and style do not matter here, since any face of the family gives an index of at
  // least 0.
  return IndexOfFamily(family, 0, fnNormal, fsNormal) >= 0;
}

std::string TSVGFreeTypeProvider::FamilyLike(std::string_view word, std::string_view exclude) const {
  // A waiting entry has no family to compare yet, so all files must be opened. ChooseGenericFamily
  // therefore tries its candidates first, which opens only files that may bear those names.
  DescribeAll();
  for (size_t index = 0; index < FEntries.size(); ++index) {
    const std::string& family = FEntries[index].Family;
    if (FStates[index] == esDescribed && kiv::ContainsText(family, word) &&
        (exclude.empty() || !kiv::ContainsText(family, exclude))) {
      return family;
    }
  }
  return {};
}

std::string TSVGFreeTypeProvider::ChooseGenericFamily(TSVGGenericFamily generic) {
  for (const std::string_view candidate : FamilyNames(GenericCandidates[generic])) {
    if (HasFamily(candidate)) return std::string(candidate);
  }
  switch (generic) {
    case gfSerif:
      // Names such as "Sans Serif" contain "serif" too, hence the exclusion.
      return FamilyLike("serif", "sans");
    case gfSansSerif:
      return FamilyLike("sans", "mono");
    case gfMonospace:
      return FamilyLike("mono");
    case gfCursive:
      // Going through GetGenericFamily lets a serif family that the user has set serve for cursive
      // as well.
      return GetGenericFamily(gfSerif);
    case gfFantasy:
      return GetGenericFamily(gfSansSerif);
    default:
      return {};
  }
}

std::string TSVGFreeTypeProvider::GetGenericFamily(TSVGGenericFamily generic) {
  if (FSetGenerics[generic]) return *FSetGenerics[generic];
  // An empty choice is kept too, so a fruitless search is not repeated until a font is added or a
  // generic family is set.
  if (!FChosenGenerics[generic]) FChosenGenerics[generic] = ChooseGenericFamily(generic);
  return *FChosenGenerics[generic];
}

void TSVGFreeTypeProvider::SetGenericFamily(TSVGGenericFamily generic, std::string_view family) {
  FSetGenerics[generic] = family;
  // All choices are dropped, not just this one, because the choice for cursive or fantasy may have
  // been taken from the family that changes here.
  FChosenGenerics = {};
}

int TSVGFreeTypeProvider::IndexOfFamily(std::string_view family, int weight, TSVGFontStyle style,
                                        TSVGFontStretch stretch) const {
  if (family.empty()) return -1;
  // Only the files that may have this family are opened. Some turn out to have another one, so the
  // described family is compared below.
  DescribeFamily(family);
  return NearestEntry(FEntries, weight, style, stretch, [&](int index) {
    return FStates[index] == esDescribed && kiv::SameText(FEntries[index].Family, family);
  });
}

int TSVGFreeTypeProvider::IndexOfGeneric(TSVGGenericFamily generic, int weight, TSVGFontStyle style,
                                         TSVGFontStretch stretch) {
  return IndexOfFamily(GetGenericFamily(generic), weight, style, stretch);
}

int TSVGFreeTypeProvider::IndexOfStyle(int weight, TSVGFontStyle style, TSVGFontStretch stretch) const {
  DescribeAll();
  return NearestEntry(FEntries, weight, style, stretch,
                      [&](int index) { return FStates[index] == esDescribed; });
}

// For a family or a generic keyword.
int TSVGFreeTypeProvider::IndexOfName(std::string_view name, const TSVGFontRequest& request) {
  const TSVGGenericFamily generic = SVGGenericFamilyOf(name);
  return generic != gfNone ? IndexOfGeneric(generic, request.Weight, request.Style, request.Stretch)
                           : IndexOfFamily(name, request.Weight, request.Style, request.Stretch);
}

// Tries the listed names in order, then DefaultFamily, then the generic kind of each listed name,
// then sans-serif, and at last any face by its style. Each stage runs only while the index is
// negative, so the costly last one, which opens all files, is rarely reached. The result is -1
// only if no face can be described.
int TSVGFreeTypeProvider::IndexOfRequest(const TSVGFontRequest& request) {
  const auto ofGeneric = [&](TSVGGenericFamily generic) {
    return IndexOfGeneric(generic, request.Weight, request.Style, request.Stretch);
  };
  const std::vector<std::string_view> names = FamilyNames(request.Families);
  int index = -1;
  for (auto name = names.begin(); index < 0 && name != names.end(); ++name)
    index = IndexOfName(*name, request);
  if (index < 0) index = IndexOfFamily(DefaultFamily, request.Weight, request.Style, request.Stretch);
  for (auto name = names.begin(); index < 0 && name != names.end(); ++name)
    index = ofGeneric(SVGFamilyKindOf(*name));
  if (index < 0) index = ofGeneric(gfSansSerif);
  return index < 0 ? IndexOfStyle(request.Weight, request.Style, request.Stretch) : index;
}

int TSVGFreeTypeProvider::IndexOfCover(char32_t codePoint, const TSVGFontRequest& request) {
  // The request's own families come before the cache, which is keyed by the code point alone and
  // knows nothing of them.
  for (const std::string_view name : FamilyNames(request.Families)) {
    const int index = IndexOfName(name, request);
    const TFreeTypeFace* const face = index < 0 ? nullptr : FLibrary->FaceOf(FEntries[index].FileName);
    // Glyph 0 is FreeType's answer for a character that the face lacks.
    if (face && FT_Get_Char_Index(face->Handle(), codePoint) != 0) return index;
  }
  if (const int* known = kiv::FindValue(FCoverCache, codePoint)) return *known;

  const std::string fileName = Coverage ? Coverage->CoverFor(codePoint, request) : "";
  const auto index = std::ranges::find(FEntries, fileName, &TSVGFontEntry::FileName) - FEntries.begin();
  if (index < std::ssize(FEntries)) Describe(index);
  const bool known = index < std::ssize(FEntries) && FStates[index] == esDescribed;
  // If the file is not registered, `index` equals the number of entries, which is just where
  // AddFontFile puts the new one: with 12 entries, both are 12. A failure is cached as -1, so that
  // Coverage is not asked again for this character.
  return FCoverCache[codePoint] = known || AddFontFile(fileName) ? static_cast<int>(index) : -1;
}

// Each call makes a new font, which FFonts keeps; the caller gets a pointer that it does not own,
// or null if there is no index or no face.
ISVGFont* TSVGFreeTypeProvider::CreateFont(int index, const TSVGFontRequest& request) {
  TFreeTypeFace* const face = index < 0 ? nullptr : FLibrary->FaceOf(FEntries[index].FileName);
  return face ? FFonts.emplace_back(CreateFreeTypeFont(*face, FEntries[index], request, Kerning)).get()
              : nullptr;
}

ISVGFont* TSVGFreeTypeProvider::ResolveFont(const TSVGFontRequest& request) {
  // The size is tested first, so that a request without a positive one opens no files.
  return request.Size > 0 ? CreateFont(IndexOfRequest(request), request) : nullptr;
}

ISVGFont* TSVGFreeTypeProvider::ResolveCover(char32_t codePoint, const TSVGFontRequest& request) {
  return request.Size > 0 ? CreateFont(IndexOfCover(codePoint, request), request) : nullptr;
}

}  // namespace kivsvg
