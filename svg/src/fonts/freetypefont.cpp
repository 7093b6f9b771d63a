/*
 * Presents a shared FreeType face as a font of one size. The face answers in design units with y
 * upwards; this code multiplies by one scale factor, flips y and adds what the face lacks: width
 * for synthetic bold and a shear for synthetic oblique. Glyphs come from the face's own store, so
 * fonts on the same face share loaded outlines.
 */
#include "fonts/freetypeface.h"

namespace kivsvg {
namespace {

constexpr int LightestBold = 600;
constexpr double ObliqueShear = 0.2126;  // 12 degrees.

class TSVGFreeTypeFont final : public ISVGFont {
 public:
  // Size 16 on a 1000-unit em gives a scale of 0.016. Bold is synthesised when the request reaches
  // 600 and the entry does not: 700 on a 400 face is emboldened, 700 on a 600 face is left as it
  // is.
  TSVGFreeTypeFont(TFreeTypeFace& face, const TSVGFontEntry& entry, const TSVGFontRequest& request,
                   bool kerning)
      : FFace(face),
        FName(entry.Family),
        FSize(request.Size),
        FScale(request.Size / face.UnitsPerEm()),
        FSlant(request.Style != fnNormal && entry.Style == fnNormal ? ObliqueShear : 0),
        FBold(request.Weight >= LightestBold && entry.Weight < LightestBold),
        FKerning(kerning) {}

  std::string GetFontName() const override { return FName; }
  int GetUnitsPerEm() const override { return FFace.UnitsPerEm(); }
  double GetSize() const override { return FSize; }
  double GetAscent() const override { return Scaled(FFace.Handle()->ascender); }
  // FreeType gives depths below the baseline as negative numbers; the sign is turned so that -200
  // becomes a positive descent.
  double GetDescent() const override { return Scaled(-FFace.Handle()->descender); }
  double GetUnderlinePosition() const override { return Scaled(-FFace.Handle()->underline_position); }
  double GetUnderlineThickness() const override { return Scaled(FFace.Handle()->underline_thickness); }
  bool GetSmallCaps() const override { return false; }

  uint32_t GetGlyphIndex(char32_t codePoint) const override {
    return FT_Get_Char_Index(FFace.Handle(), codePoint);
  }
  uint32_t GetGlyphNamed(std::string_view) const override { return 0; }

  uint32_t GetGlyphForRun(std::span<const char32_t> codePoints, size_t index,
                          size_t& consumed) const override {
    consumed = 1;
    return index < codePoints.size() ? GetGlyphIndex(codePoints[index]) : 0;
  }

  double GetGlyphAdvance(uint32_t glyph) const override {
    const auto* loaded = FFace.Glyph(glyph, FBold);
    if (!loaded) return 0;
    // The stored metrics are those of the plain glyph, so the bold strength is added before
    // scaling: (500 + 1000 / 24) * 0.016 is about 8.67.
    return (static_cast<double>(loaded->Metrics.horiAdvance) + (FBold ? FFace.BoldStrength() : 0)) * FScale;
  }

  double GetGlyphVerticalAdvance(uint32_t glyph) const override {
    const FT_Glyph_Metrics* metrics = VerticalMetrics(glyph);
    return metrics ? Scaled(metrics->vertAdvance) : GetAscent() + GetDescent();
  }

  TSVGPoint GetGlyphVerticalOrigin(uint32_t glyph) const override {
    const FT_Glyph_Metrics* metrics = VerticalMetrics(glyph);
    if (!metrics) return {-GetGlyphAdvance(glyph) / 2, GetAscent()};
    // Both bearings of an axis measure the same edge of the glyph from two origins, so combining
    // them gives the distance between the origins. Bearings of -250 and 50 give x = -300, and 700
    // and 100 give y = 800, before scaling.
    return {Scaled(metrics->vertBearingX - metrics->horiBearingX),
            Scaled(metrics->horiBearingY + metrics->vertBearingY)};
  }

  double GetGlyphKerning(uint32_t left, uint32_t right) const override {
    return FKerning ? FFace.Kerning(left, right) * FScale : 0;
  }

  double GetGlyphVerticalKerning(uint32_t, uint32_t) const override { return 0; }

  bool ShapeGlyphRun(std::span<const char32_t> codePoints, bool rightToLeft,
                     std::vector<TSVGShapedGlyph>& glyphs) const override {
    if (!FFace.Shape(codePoints, rightToLeft, FKerning, glyphs)) return false;
    const double bold = FBold ? FFace.BoldStrength() : 0;
    for (TSVGShapedGlyph& glyph : glyphs) {
      // Zero advances, as combining marks have, stay zero, or bold would push the following glyphs
      // away.
      glyph.Advance = (glyph.Advance + (glyph.Advance > 0 ? bold : 0)) * FScale;
      glyph.OffsetX *= FScale;
      glyph.OffsetY *= FScale;
    }
    return true;
  }

  bool GetGlyphOutline(uint32_t glyph, TSVGPath& path) const override {
    const auto* loaded = FFace.Glyph(glyph, FBold);
    if (!loaded || loaded->Outline.IsEmpty()) return false;
    // Height shifts x by the slant and y changes sign: at scale 0.016, (100, 700) lands at about
    // (3.98, -11.2) when oblique.
    path.Append(loaded->Outline, {FScale, 0, FScale * FSlant, -FScale, 0, 0});
    return true;
  }

 private:
  double Scaled(FT_Pos designUnits) const { return static_cast<double>(designUnits) * FScale; }

  const FT_Glyph_Metrics* VerticalMetrics(uint32_t glyph) const {
    // FreeType makes up vertical metrics for faces without them, so the flag is checked first and
    // callers use their own fallback.
    const auto* loaded = FT_HAS_VERTICAL(FFace.Handle()) ? FFace.Glyph(glyph, FBold) : nullptr;
    return loaded ? &loaded->Metrics : nullptr;
  }

  TFreeTypeFace& FFace;
  std::string FName;
  double FSize;
  double FScale;
  double FSlant;
  bool FBold;
  bool FKerning;
};

}  // namespace

std::unique_ptr<ISVGFont> CreateFreeTypeFont(TFreeTypeFace& face, const TSVGFontEntry& entry,
                                             const TSVGFontRequest& request, bool kerning) {
  return std::make_unique<TSVGFreeTypeFont>(face, entry, request, kerning);
}

}  // namespace kivsvg
