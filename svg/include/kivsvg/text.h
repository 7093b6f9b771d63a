// Laying out a `text` element as runs of placed glyphs. Coordinates are the element's user units.

#pragma once

#include <span>
#include <string>
#include <vector>

#include <kivsvg/style.h>
#include <kivsvg/types.h>

namespace kivsvg {

class ESVGText : public ESVGError {
 public:
  using ESVGError::ESVGError;
};

// Neighbouring glyphs of one element and one font.
struct TSVGTextRun {
  const TSVGElement* Element = nullptr;
  const ISVGFont* Font = nullptr;
  TSVGComputedStyle Style;  // Its font size is in user units.
  TSVGGlyphArray Glyphs;
  double Left = 0;  // Of the glyph boxes.
  double Right = 0;
  double Baseline = 0;  // Of the first character.
  bool OnPath = false;
};

// A stretch of text that one element decorates, on one line. Glyphs that position lists move across the
// line, or turn, have bars of their own.
struct TSVGTextBand {
  TSVGComputedStyle Style;
  const ISVGFont* Font = nullptr;
  TSVGTextDecorations Decorations;
  double Start = 0;  // Along the direction of writing.
  double End = 0;
  double Across = 0;  // The baseline.
  double Rotate = 0;  // Degrees about (Start, Across), with the glyph that it decorates.
  bool OnPath = false;
  bool Vertical = false;
};

// Whether a character stays upright in vertical text, as those of East Asian scripts do.
bool SVGStandsUpright(char32_t codePoint);

// Holds the result of the last Layout. Its elements and fonts still belong to their document and provider.
class TSVGTextLayout {
 public:
  // Lays out the characters of `text` and of the tspan, tref, textPath, a and altGlyph elements in it.
  // `style` is its computed style; if the font size there is relative, that of `context` is taken. False if
  // no glyph was placed, as without fonts. What cannot be resolved is left out.
  bool Layout(const TSVGElement& text, TSVGStyleResolver& styles, ISVGFontProvider* fonts,
              const TSVGComputedStyle& style, const TSVGLengthContext& context);

  // What the systemLanguage of the spans is tested against; a span that fails it, or its other conditions,
  // is left out.
  std::string Language = "en";

  void Reset();

  std::span<const TSVGTextRun> Runs() const { return FRuns; }
  std::span<const TSVGTextBand> Bands() const { return FBands; }

  // These raise ESVGText for an index out of range.
  int RunCount() const { return static_cast<int>(FRuns.size()); }
  const TSVGTextRun& GetRun(int index) const;
  int BandCount() const { return static_cast<int>(FBands.size()); }
  const TSVGTextBand& GetBand(int index) const;

  // Of all glyph boxes, which reach from the ascent to the descent and over the advance.
  const TSVGRect& Bounds() const { return FBounds; }

  // How much the last Layout went through, in characters, elements and points of paths.
  size_t Effort() const { return FEffort; }

 private:
  std::vector<TSVGTextRun> FRuns;
  std::vector<TSVGTextBand> FBands;
  TSVGRect FBounds;
  size_t FEffort = 0;
};

}  // namespace kivsvg
