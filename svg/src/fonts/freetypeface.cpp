/*
 * Opens font files with FreeType and turns their glyphs into paths in unscaled design units. The
 * library object gives out faces in two ways: a short-lived one, whose names, flags and tables
 * become a font entry, and a kept one that later callers share. A kept face loads a glyph on
 * request, converts its outline contour by contour and stores the result, with plain and bold held
 * apart.
 */
#include "fonts/freetypeface.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <kiv/core/arithmetic.h>
#include <kiv/core/files.h>

namespace kivsvg {
namespace {

// The points of a contour lie on the curve or control a quadratic or cubic piece of it. Between two quadratic
// controls a point on the curve is implied.
void AppendContour(const FT_Outline& outline, int first, int last, TSVGPath& path) {
  const auto tag = [&](int i) { return FT_CURVE_TAG(outline.tags[i]); };
  const auto point = [&](int i) {
    return TSVGPoint{static_cast<double>(outline.points[i].x), static_cast<double>(outline.points[i].y)};
  };
  // Two controls at the ends imply a start midway, so (0, 0) and (100, 0) give (50, 0). A start
  // taken from a real point leaves the range, or the loop would draw to it again.
  TSVGPoint start = (point(first) + point(last)) * 0.5;
  if (tag(first) == FT_CURVE_TAG_ON) {
    start = point(first++);
  } else if (tag(last) == FT_CURVE_TAG_ON) {
    start = point(last--);
  }
  const auto pointOrStart = [&](int i) { return i <= last ? point(i) : start; };

  path.MoveTo(start);
  for (int i = first; i <= last;) {
    if (tag(i) == FT_CURVE_TAG_ON) {
      path.LineTo(point(i));
      i += 1;
    } else if (tag(i) == FT_CURVE_TAG_CUBIC) {
      path.CubicTo(point(i), pointOrStart(i + 1), pointOrStart(i + 2));
      i += 3;
    } else if (i < last && tag(i + 1) == FT_CURVE_TAG_CONIC) {
      // The second control also begins the next piece, hence a step of one and not two.
      path.QuadTo(point(i), (point(i) + point(i + 1)) * 0.5);
      i += 1;
    } else {
      path.QuadTo(point(i), pointOrStart(i + 1));
      i += 2;
    }
  }
  path.Close();
}

TSVGPath PathOf(const FT_Outline& outline) {
  TSVGPath path;
  int first = 0;
  for (int contour = 0; contour < outline.n_contours; ++contour) {
    const int last = outline.contours[contour];
    // Contours store the index of their last point: ends 3 and 7 mean points 0 to 3 and 4 to 7. An
    // end out of order or range stops here, keeping the contours already added.
    if (last < first || last >= outline.n_points) break;
    AppendContour(outline, first, last, path);
    first = last + 1;
  }
  return path;
}

TSVGFontEntry EntryOf(FT_Face face, const std::string& fileName, bool useOS2Table) {
  const std::string_view name = kiv::ExtractFileName(fileName);
  const std::string_view stem = name.substr(0, name.size() - kiv::ExtractFileExt(name).size());
  TSVGFontEntry entry{.FileName = fileName,
                      .Family = std::string(face->family_name ? face->family_name : stem),
                      .Weight = face->style_flags & FT_STYLE_FLAG_BOLD ? 700 : 400,
                      .Style = face->style_flags & FT_STYLE_FLAG_ITALIC ? fnItalic : fnNormal};

  // The table overrules the flags, and the names overrule the table.
  if (const auto* os2 =
          useOS2Table ? static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)) : nullptr) {
    if (os2->usWeightClass >= 100 && os2->usWeightClass <= 1000) entry.Weight = os2->usWeightClass;
    if (os2->usWidthClass >= 1 && os2->usWidthClass <= 9) {
      entry.Stretch = static_cast<TSVGFontStretch>(os2->usWidthClass - 1);
    }
  }
  const std::string_view styleName = face->style_name ? face->style_name : "";
  SVGWeightOfFaceName(styleName, entry.Weight);
  SVGStretchOfFaceName(kiv::Concat(entry.Family, " ", styleName), entry.Stretch);
  return entry;
}

}  // namespace

const TFreeTypeFace::TGlyph* TFreeTypeFace::Glyph(uint32_t index, bool bold) {
  // The empty entry goes in before loading, so a glyph that fails is remembered as null and not
  // tried again.
  const auto [place, isNew] = FGlyphs[bold].try_emplace(index);
  std::optional<TGlyph>& glyph = place->second;
  if (isNew && FT_Load_Glyph(Handle(), index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0) {
    FT_Outline& outline = FFace->glyph->outline;
    // This changes the outline in FreeType's shared glyph slot but not the metrics beside it. The
    // next load overwrites the slot, so both are copied out at once.
    if (bold) FT_Outline_Embolden(&outline, kiv::Round(BoldStrength()));
    glyph = {FFace->glyph->metrics, PathOf(outline)};
  }
  return glyph ? &*glyph : nullptr;
}

TFreeTypeLibrary::TFreeTypeLibrary() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) == 0) FLibrary.reset(library);
}

std::unique_ptr<TFreeTypeFace> TFreeTypeLibrary::Open(const std::string& fileName) const {
  FT_Face face = nullptr;
  // Index 0 takes the first face of a collection. The library must outlive the face, as
  // FT_Done_FreeType also closes the faces it still holds.
  if (!FLibrary || !kiv::IsRegularFile(fileName) ||
      FT_New_Face(FLibrary.get(), fileName.c_str(), 0, &face) != 0) {
    return nullptr;
  }
  return std::make_unique<TFreeTypeFace>(face);
}

std::optional<TSVGFontEntry> TFreeTypeLibrary::Describe(const std::string& fileName, bool useOS2Table) const {
  const std::unique_ptr<TFreeTypeFace> face = Open(fileName);
  if (!face) return std::nullopt;
  return EntryOf(face->Handle(), fileName, useOS2Table);
}

TFreeTypeFace* TFreeTypeLibrary::FaceOf(const std::string& fileName) {
  std::unique_ptr<TFreeTypeFace>& face = FFaces[fileName];
  // A failed open leaves a null entry, so the next call tries the file again.
  if (!face) face = Open(fileName);
  return face.get();
}

}  // namespace kivsvg
