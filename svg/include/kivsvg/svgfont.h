// The fonts that a document defines with `font` elements (SVG 1.1, chapter 20). A face, its fonts and their
// provider serve one thread at a time.

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <kiv/core/stringmap.h>
#include <kivsvg/dom.h>
#include <kivsvg/types.h>

namespace kivsvg {

// The family that the font-face child of a `font` element names; empty if there is none.
std::string_view SVGFontFamilyOf(const TSVGElement& fontElement);

// Every `font` element, in document order.
std::vector<const TSVGElement*> SVGFontElementsOf(const TSVGDocument& document);

// A list such as "U+41-5A, U+4??, é". What is neither a range nor one character matches nothing.
class TSVGCodeList {
 public:
  explicit TSVGCodeList(std::string_view list);

  bool Contains(char32_t codePoint) const;

 private:
  std::vector<std::pair<char32_t, char32_t>> FRanges;
};

// In design units, with y growing upwards.
struct TSVGFontGlyph {
  std::u32string Unicode;  // More than one code point for a ligature.
  std::string GlyphName;
  double HorizAdvX = 0;
  double VertAdvY = 0;
  double VertOriginX = 0;
  double VertOriginY = 0;
  TSVGPath Outline;  // Empty if the path data has an error.

  char32_t CodePoint() const { return Unicode.empty() ? 0 : Unicode.front(); }
};

// What one `font` element says, in design units. Glyphs are numbered from 1 in document order; 0 is none, and
// the number after the last is the missing glyph.
class TSVGFontFace {
 public:
  // Keeps nothing of the element. What is malformed takes its default.
  explicit TSVGFontFace(const TSVGElement& fontElement);

  std::string FamilyName;
  int UnitsPerEm = 1000;
  double Ascent = 800;
  double Descent = 200;  // These two count downwards from the baseline.
  double UnderlinePosition = 0;
  double UnderlineThickness = 0;
  int Weight = 400;
  TSVGFontStyle Style = fnNormal;
  bool SmallCaps = false;

  TSVGFontVariant GetVariant() const { return SmallCaps ? fvSmallCaps : fvNormal; }

  // From now on it has glyphs only for this unicode-range; an empty one allows all.
  void RestrictTo(std::string_view range);

  uint32_t GlyphCount() const { return static_cast<uint32_t>(FGlyphs.size()); }

  // The missing glyph, which may be blank, for any number that is no glyph's.
  const TSVGFontGlyph& Glyph(uint32_t number) const;

  // The glyph for a character; for the longest run of them from `index` on; and for an id or a glyph-name.
  uint32_t IndexOf(char32_t codePoint) const;
  uint32_t IndexOfRun(std::span<const char32_t> codePoints, size_t index, size_t& consumed) const;
  uint32_t IndexOfName(std::string_view name) const;

  // What the first hkern or vkern element that names the pair says.
  double Kerning(uint32_t first, uint32_t second) const {
    return KerningBy(FHorizontalKerning, first, second);
  }
  double VerticalKerning(uint32_t first, uint32_t second) const {
    return KerningBy(FVerticalKerning, first, second);
  }

 private:
  struct TKernSide {
    TSVGCodeList Codes;
    std::vector<std::string> Names;

    bool Holds(const TSVGFontGlyph& glyph) const;
  };

  struct TKernRule {
    TKernSide First;
    TKernSide Second;
    double Amount;
  };

  struct TKernTable {
    std::vector<TKernRule> Rules;
    mutable std::unordered_map<uint64_t, double> Answers;  // For the pairs asked for so far.
  };

  static void AddKernRule(TKernTable& table, const TSVGElement& element);

  void ReadDescriptors(const TSVGElement& fontFace);
  TSVGFontGlyph ReadGlyph(const TSVGElement& element, const TSVGElement& font) const;
  void AddGlyph(const TSVGElement& element, const TSVGElement& font);
  bool Allows(char32_t codePoint) const { return !FRange || FRange->Contains(codePoint); }
  double KerningBy(const TKernTable& table, uint32_t first, uint32_t second) const;

  std::vector<TSVGFontGlyph> FGlyphs;
  TSVGFontGlyph FMissingGlyph;
  bool FHasMissingGlyph = false;
  std::optional<TSVGCodeList> FRange;
  std::unordered_map<char32_t, uint32_t> FByCodePoint;
  std::unordered_map<char32_t, std::vector<uint32_t>> FLigatures;  // By their first code point.
  kiv::TStringMap<uint32_t> FByName;
  TKernTable FHorizontalKerning;
  TKernTable FVerticalKerning;
};

// A face, which must outlive it, at one size.
class TSVGDocumentFont final : public ISVGFont {
 public:
  TSVGDocumentFont(const TSVGFontFace& face, double size)
      : FFace(face), FSize(size), FScale(size / face.UnitsPerEm) {}

  std::string GetFontName() const override { return FFace.FamilyName; }
  int GetUnitsPerEm() const override { return FFace.UnitsPerEm; }
  double GetSize() const override { return FSize; }
  double GetAscent() const override { return FFace.Ascent * FScale; }
  double GetDescent() const override { return FFace.Descent * FScale; }
  double GetUnderlinePosition() const override { return FFace.UnderlinePosition * FScale; }
  double GetUnderlineThickness() const override { return FFace.UnderlineThickness * FScale; }
  uint32_t GetGlyphIndex(char32_t codePoint) const override { return FFace.IndexOf(codePoint); }
  uint32_t GetGlyphForRun(std::span<const char32_t> codePoints, size_t index,
                          size_t& consumed) const override;
  uint32_t GetGlyphNamed(std::string_view name) const override { return FFace.IndexOfName(name); }
  double GetGlyphAdvance(uint32_t glyph) const override { return FFace.Glyph(glyph).HorizAdvX * FScale; }
  double GetGlyphVerticalAdvance(uint32_t glyph) const override {
    return FFace.Glyph(glyph).VertAdvY * FScale;
  }
  TSVGPoint GetGlyphVerticalOrigin(uint32_t glyph) const override;
  double GetGlyphKerning(uint32_t left, uint32_t right) const override;
  double GetGlyphVerticalKerning(uint32_t top, uint32_t bottom) const override;
  bool GetSmallCaps() const override { return FFace.SmallCaps; }
  bool GetGlyphOutline(uint32_t glyph, TSVGPath& path) const override;

 private:
  const TSVGFontFace& FFace;
  double FSize;
  double FScale;
};

// Serves the faces of documents, and leaves the rest to another provider. Each font that it makes is a new
// object that lives as long as it does.
class TSVGDocumentFontProvider : public ISVGFontProvider {
 public:
  // The fallback is borrowed, and may be null.
  explicit TSVGDocumentFontProvider(ISVGFontProvider* fallback = nullptr) : FFallback(fallback) {}

  // These pass over a font without a family or glyphs, and one whose family, weight, style and variant are
  // taken. An empty `range` leaves the font's own unicode-range.
  void AddFontAs(std::string_view family, std::string_view range, const TSVGElement& fontElement);
  void AddFont(const TSVGElement& fontElement) { AddFontAs(SVGFontFamilyOf(fontElement), {}, fontElement); }
  void AddDocument(const TSVGDocument& document);

  bool IsEmpty() const { return FFamilies.empty(); }

  // Family by family, a face of the right slant wins, then a fallback font of that very name. After that
  // comes whatever the fallback chooses, and last a face of the wrong slant.
  ISVGFont* ResolveFont(const TSVGFontRequest& request) override;

  // These only ask the fallback.
  ISVGFont* ResolveCover(char32_t codePoint, const TSVGFontRequest& request) override;
  bool AddFontResource(std::string_view family, int weight, TSVGFontStyle style,
                       std::string_view fileName) override;

 private:
  const TSVGFontFace* NearestFace(std::string_view family, const TSVGFontRequest& request, bool strict) const;
  ISVGFont* CreateFont(const TSVGFontFace& face, double size);

  ISVGFontProvider* FFallback;
  kiv::TTextMap<std::vector<std::unique_ptr<TSVGFontFace>>> FFamilies;
  std::vector<std::unique_ptr<TSVGDocumentFont>> FFonts;
};

}  // namespace kivsvg
