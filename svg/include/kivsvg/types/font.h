// How text layout and the renderer reach fonts, wherever those come from.

#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kivsvg/types/segments.h>

namespace kivsvg {

using TSVGCodePointArray = std::vector<char32_t>;

enum TSVGFontStyle : uint8_t { fnNormal, fnItalic, fnOblique };
inline constexpr std::string_view SVGFontStyleNames[] = {"normal", "italic", "oblique"};

enum TSVGFontVariant : uint8_t { fvNormal, fvSmallCaps };
inline constexpr std::string_view SVGFontVariantNames[] = {"normal", "small-caps"};

enum TSVGFontStretch : uint8_t {
  fsUltraCondensed,
  fsExtraCondensed,
  fsCondensed,
  fsSemiCondensed,
  fsNormal,
  fsSemiExpanded,
  fsExpanded,
  fsExtraExpanded,
  fsUltraExpanded
};
inline constexpr std::string_view SVGFontStretchNames[] = {
    "ultra-condensed", "extra-condensed", "condensed",      "semi-condensed", "normal",
    "semi-expanded",   "expanded",        "extra-expanded", "ultra-expanded"};

constexpr std::string_view SVGFontStretchName(TSVGFontStretch stretch) {
  return SVGFontStretchNames[stretch];
}

// fsNormal for a text that is no keyword.
TSVGFontStretch SVGFontStretchOf(std::string_view text);

enum TSVGGenericFamily : uint8_t { gfNone, gfSerif, gfSansSerif, gfCursive, gfFantasy, gfMonospace };

// The generic family that `name` is ("serif"), and the one that a well-known family belongs to ("Georgia").
TSVGGenericFamily SVGGenericFamilyOf(std::string_view name);
TSVGGenericFamily SVGFamilyKindOf(std::string_view name);

// The next name of a font-family list, without its quotes; it may be empty. `index` counts from 1, and has
// passed the end when no name is left.
std::string_view SVGNextFamily(std::string_view families, size_t& index);

struct TSVGFontRequest {
  std::string Families;  // The font-family list as it was written.
  double Size = 0;
  int Weight = 400;
  TSVGFontStyle Style = fnNormal;
  TSVGFontVariant Variant = fvNormal;
  TSVGFontStretch Stretch = fsNormal;

  std::string ToString() const;

  bool operator==(const TSVGFontRequest&) const = default;
};

// A placed glyph: its outline is stretched horizontally, turned, then moved to (X, Y).
struct TSVGGlyph {
  uint32_t Index = 0;
  double X = 0;
  double Y = 0;
  double Rotation = 0;  // In degrees.
  double Stretch = 1;   // Ignored unless it is positive.

  TSVGMatrix Placement() const;
  std::string ToString() const;
};

using TSVGGlyphArray = std::vector<TSVGGlyph>;

// A glyph that shaping gave a run of code points, in the order of drawing from left to right. It stands for
// the code points from Cluster (an index into the run) up to the next glyph's cluster of another value.
struct TSVGShapedGlyph {
  uint32_t Index = 0;
  size_t Cluster = 0;
  double Advance = 0;
  double OffsetX = 0;  // From the pen; y grows downwards.
  double OffsetY = 0;
};

// One face at one size. Lengths are in user units, and y grows downwards. Glyph 0 stands for "none".
class ISVGFont {
 public:
  virtual ~ISVGFont() = default;

  virtual std::string GetFontName() const = 0;
  virtual int GetUnitsPerEm() const = 0;
  virtual double GetSize() const = 0;

  // Distances from the baseline: the ascent upwards, the others downwards.
  virtual double GetAscent() const = 0;
  virtual double GetDescent() const = 0;
  virtual double GetUnderlinePosition() const = 0;
  virtual double GetUnderlineThickness() const = 0;

  virtual uint32_t GetGlyphIndex(char32_t codePoint) const = 0;

  // The glyph for the code points from `index` (counting from 0) on, and how many it stands for: at least
  // one.
  virtual uint32_t GetGlyphForRun(std::span<const char32_t> codePoints, size_t index,
                                  size_t& consumed) const = 0;
  virtual uint32_t GetGlyphNamed(std::string_view name) const = 0;

  virtual double GetGlyphAdvance(uint32_t glyph) const = 0;
  virtual double GetGlyphVerticalAdvance(uint32_t glyph) const = 0;

  // The offset of the vertical origin from the horizontal one.
  virtual TSVGPoint GetGlyphVerticalOrigin(uint32_t glyph) const = 0;

  // Positive values bring the pair closer.
  virtual double GetGlyphKerning(uint32_t left, uint32_t right) const = 0;
  virtual double GetGlyphVerticalKerning(uint32_t top, uint32_t bottom) const = 0;

  // Whether the face has small capitals of its own.
  virtual bool GetSmallCaps() const = 0;

  // Appends the outline, relative to the glyph's origin. False if it has none.
  virtual bool GetGlyphOutline(uint32_t glyph, TSVGPath& path) const = 0;

  // Shapes code points of one script and one direction as a whole, with the font's joining forms,
  // ligatures, marks and kerning, replacing `glyphs`. False if the font cannot shape, and then each
  // character takes its own glyph.
  virtual bool ShapeGlyphRun(std::span<const char32_t> /*codePoints*/, bool /*rightToLeft*/,
                             std::vector<TSVGShapedGlyph>& /*glyphs*/) const {
    return false;
  }
};

using TSVGFontArray = std::vector<ISVGFont*>;

// Owns the fonts that it hands out.
class ISVGFontProvider {
 public:
  virtual ~ISVGFontProvider() = default;

  // The best font for a request, and the best one that has a glyph for `codePoint`; or null.
  virtual ISVGFont* ResolveFont(const TSVGFontRequest& request) = 0;
  virtual ISVGFont* ResolveCover(char32_t codePoint, const TSVGFontRequest& request) = 0;

  // Registers a font file, as an @font-face rule does. False if it cannot be used.
  virtual bool AddFontResource(std::string_view family, int weight, TSVGFontStyle style,
                               std::string_view fileName) = 0;
};

class ISVGFontCoverage {
 public:
  virtual ~ISVGFontCoverage() = default;

  // The file of an installed font that covers `codePoint` and suits the request, or empty text.
  virtual std::string CoverFor(char32_t codePoint, const TSVGFontRequest& request) = 0;
};

// Appends the placed outlines of a run. False if there is no font or no glyph has an outline.
bool SVGAppendGlyphRun(const ISVGFont* font, std::span<const TSVGGlyph> glyphs, TSVGPath& path);

}  // namespace kivsvg
