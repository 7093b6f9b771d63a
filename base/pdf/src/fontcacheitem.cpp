/*
 * Loads one font file into memory, takes a single font out of a collection where there is one,
 * refuses other formats and damaged files, and then answers questions about glyphs, widths and
 * character ids through FreeType. The constructor does the checking, in the order path,
 * collection, signature, face, tables, so the accessors rely on an open, scalable face and do not
 * test for it. FreeType reads from the bytes held in TFace as long as the face is open, so these
 * must not change after the face is made.
 */
#include <fmt/core.h>
#include <freetype/freetype.h>
#include <freetype/ftadvanc.h>
#include <freetype/ftcid.h>
#include <freetype/tttables.h>
#include <freetype/tttags.h>

#include <kiv/core/files.h>
#include <kiv/core/handle.h>
#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>
#include <kiv/pdf/fonts.h>

#include "subset.h"

namespace kiv {
namespace {

constexpr std::string_view CFFSignature = "OTTO";
constexpr std::string_view CollectionSignature = "ttcf";

// FreeType also opens web fonts and Type 1 fonts, which a PDF cannot carry this way.
bool IsSingleFont(std::string_view file) {
  const std::string_view signature = file.substr(0, 4);
  // The length is given because a view of the literal alone would end at its first zero byte and
  // be empty. A file of fewer than four bytes equals none of the signatures.
  return signature == std::string_view("\0\1\0\0", 4) || signature == "true" || signature == CFFSignature;
}

// Big-endian, as font tables are: the bytes 00 01 00 00 give 65536. The caller makes sure that
// four bytes follow `at`.
uint32_t ReadUInt32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// FreeType passes over tables that lie past the end of the file, and over a cut table of widths, so that text
// would be drawn without glyphs or with each on the last one's spot. What is damaged; empty if nothing.
std::string DamagedPart(std::string_view file, FT_Face face) {
  constexpr size_t DirectoryStart = 12, RecordSize = 16;
  // A file too short to hold the count is taken to have no tables, and then fails the next test,
  // since even the 12 bytes before the records are not there. Ten tables need 12 + 10 * 16 = 172
  // bytes.
  const size_t count =
      file.size() < 6 ? 0 : (static_cast<uint8_t>(file[4]) << 8 | static_cast<uint8_t>(file[5]));
  if (DirectoryStart + count * RecordSize > file.size()) return "table directory";
  for (size_t i = 0; i < count; ++i) {
    const size_t record = DirectoryStart + i * RecordSize;
    // The sum is taken in 64 bits: in 32, an offset of 0xFFFFFFF0 and a length of 0x20 would wrap
    // to 0x10 and pass.
    const uint64_t offset = ReadUInt32(file, record + 8), length = ReadUInt32(file, record + 12);
    if (offset + length > file.size()) return Concat(file.substr(record, 4), " table");
  }
  // Without a map of its own, FreeType makes one from the names of the glyphs, which a viewer would not.
  if (!face->charmap || FT_Get_CMap_Format(face->charmap) < 0) return "cmap table";
  const auto* header = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  FT_ULong widths = 0;
  // With no buffer and a length of 0, FreeType only reports the table's size. A full metric is an
  // advance and a bearing of two bytes each, so three metrics need at least 12 bytes.
  if (!header || header->number_Of_HMetrics == 0 ||
      FT_Load_Sfnt_Table(face, TTAG_hmtx, 0, nullptr, &widths) != 0 ||
      widths < size_t{4} * header->number_Of_HMetrics) {
    return "hmtx table";
  }
  return {};
}

// The number of the font of a collection that `face` names, by its number from 0 or by its family name.
unsigned FaceIndex(FT_Library library, std::string_view collection, std::string_view fileName,
                   std::string_view face) {
  if (face.empty()) return 0;
  const TByteSpan bytes = AsBytes(collection);
  const auto open = [&](FT_Long index) {
    FT_Face opened = nullptr;
    FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), index, &opened);
    return THandle<FT_FaceRec, FT_Done_Face>(opened);
  };
  // For index -1 FreeType only tells how many fonts there are. If that fails the count is 0, and
  // both ways of choosing below end in an exception.
  const auto all = open(-1);
  const FT_Long count = all ? all->num_faces : 0;
  // Text that parses as a number is an index, and is not tried as a family name.
  if (unsigned index = 0; TryParseInt(face, index)) {
    if (index < count) return index;
    throw EPDF(fmt::format("The collection \"{}\" has no font {}, of {}", fileName, index, count));
  }
  // Fonts of one family, such as regular and bold, can share the family name; the first in the
  // collection is taken.
  for (FT_Long index = 0; index < count; ++index) {
    if (const auto font = open(index); font && font->family_name && SameText(font->family_name, face)) {
      return static_cast<unsigned>(index);
    }
  }
  throw EPDF(Concat("The collection \"", fileName, "\" has no font of the family \"", face, "\""));
}

}  // namespace

// A library for each face, since FreeType's are not safe to share between threads.
struct TKivFontCacheItem::TFace {
  // Members are destroyed in reverse order, so the face closes while its library and the bytes it
  // reads still exist. Keep the three in this order.
  std::string File;
  THandle<FT_LibraryRec_, FT_Done_FreeType> Library;
  THandle<FT_FaceRec, FT_Done_Face> Face;
};

TKivFontCacheItem::TKivFontCacheItem(std::string_view fileName, std::string_view faceName)
    : FFace(std::make_unique<TFace>()) {
  // A path where nothing exists passes this test and is left to ReadFile.
  if (!IsRegularFile(fileName) && (FileExists(fileName) || DirectoryExists(fileName))) {
    throw EPDF(Concat("\"", fileName, "\" is not a regular file"));
  }
  FFace->File = ReadFile(fileName, MaxFontFileSize);
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw EPDF("Cannot start FreeType");
  // Owned before anything below can throw, so that a refused font still releases the library.
  FFace->Library.reset(library);
  if (FFace->File.starts_with(CollectionSignature)) {
    // The faces that FaceIndex opened on the old bytes are closed when it returns, so the bytes
    // can be replaced. From here on File, and with it FileContent, is the chosen font alone.
    FFace->File = pdf::FontOfCollection(FFace->File, FaceIndex(library, FFace->File, fileName, faceName));
  } else if (!faceName.empty()) {
    throw EPDF(
        Concat("\"", fileName, "\" is no collection, from which to choose the font \"", faceName, "\""));
  }

  const TByteSpan file = AsBytes(FFace->File);
  FT_Face face = nullptr;
  if (IsSingleFont(FFace->File) &&
      FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), 0, &face) == 0) {
    FFace->Face.reset(face);
  }
  // The empty handle is tested first, because `face` is null then. An em of 0 is refused since
  // TEmbeddedFont divides by it.
  if (!FFace->Face || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    throw EPDF(Concat("\"", fileName, "\" is not a TrueType or OpenType font"));
  }
  if (const std::string part = DamagedPart(FFace->File, face); !part.empty()) {
    throw EPDF(Concat("The font \"", fileName, "\" has a damaged ", part));
  }
}

TKivFontCacheItem::~TKivFontCacheItem() = default;

// A character that the font lacks gives glyph 0, which TEmbeddedFont::Encode maps back to the
// replacement character.
unsigned TKivFontCacheItem::GlyphIndex(char32_t codePoint) const {
  return FT_Get_Char_Index(FFace->Face.get(), codePoint);
}

int TKivFontCacheItem::AdvanceWidth(unsigned glyph) const {
  FT_Fixed advance = 0;
  // Unscaled, the advance comes in font units, to be set against UnitsPerEm; no size is ever
  // chosen for the face. A glyph that cannot be measured counts as 0 wide.
  const bool found = FT_Get_Advance(FFace->Face.get(), glyph, FT_LOAD_NO_SCALE, &advance) == 0;
  return found ? static_cast<int>(advance) : 0;
}

int TKivFontCacheItem::UnitsPerEm() const { return FFace->Face->units_per_EM; }
int TKivFontCacheItem::Ascender() const { return FFace->Face->ascender; }
int TKivFontCacheItem::Descender() const { return FFace->Face->descender; }
std::string_view TKivFontCacheItem::FileContent() const { return FFace->File; }
bool TKivFontCacheItem::HasCFFOutlines() const { return FFace->File.starts_with(CFFSignature); }

TPDFDimensions TKivFontCacheItem::GlyphBounds() const {
  const FT_BBox& box = FFace->Face->bbox;
  return {.Top = static_cast<double>(box.yMax),
          .Left = static_cast<double>(box.xMin),
          .Right = static_cast<double>(box.xMax),
          .Bottom = static_cast<double>(box.yMin)};
}

bool TKivFontCacheItem::IsCIDKeyed() const {
  FT_Bool keyed = 0;
  return HasCFFOutlines() && FT_Get_CID_Is_Internally_CID_Keyed(FFace->Face.get(), &keyed) == 0 && keyed;
}

// Without CID keys the glyph index itself serves as the id, so glyph 36 is written as 36. A keyed
// font has its own numbering, in which the two may differ.
unsigned TKivFontCacheItem::CharacterId(unsigned glyph) const {
  FT_UInt id = 0;
  return IsCIDKeyed() && FT_Get_CID_From_Glyph_Index(FFace->Face.get(), glyph, &id) == 0 ? id : glyph;
}

}  // namespace kiv
