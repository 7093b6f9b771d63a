// Text between the steps of its layout: first collected from the tree, then placed, then grouped into runs.

#pragma once

#include <deque>
#include <optional>
#include <vector>

#include <kivsvg/geom.h>
#include <kivsvg/text.h>

namespace kivsvg {

// The path of a textPath. One that is unusable has no length, so that no character finds a place on it.
struct TSVGTextPathRun {
  TSVGPathMetrics Metrics;
  double StartOffset = 0;
};

// The text element or one of its descendants.
struct TSVGTextSpan {
  const TSVGElement* Element;
  TSVGComputedStyle Style;
  TSVGFontRequest Request;
  const ISVGFont* Font = nullptr;
  const ISVGFont* SmallFont = nullptr;  // For small capitals that the font lacks.
  const TSVGTextPathRun* Path = nullptr;
  double Shift = 0;  // Of the baseline, downwards.

  // Inside a textPath whose path cannot be used, which is in error: its content is neither drawn nor takes
  // room.
  bool IsInError() const { return Path && !(Path->Metrics.TotalLength() > 0); }
};

// A glyph that shaping gave a character, placed from the character's origin.
struct TSVGShapedPiece {
  uint32_t Glyph = 0;
  TSVGPoint Offset;
};

struct TSVGTextChar {
  char32_t CodePoint = 0;  // 0 for an alternate glyph.
  const TSVGTextSpan* Span = nullptr;
  const ISVGFont* Font = nullptr;
  uint32_t Glyph = 0;

  // What the position lists say.
  std::optional<double> X, Y, DX, DY;
  double Rotate = 0;

  // What placing finds.
  TSVGPoint Origin;
  double Line = 0;  // Where the pen was across the line, before the baseline moved the glyph.
  double Advance = 0;
  double Turn = 0;      // The glyph's orientation in vertical text.
  double Stretch = 1;   // Of the glyph along the line, from textLength.
  bool Merged = false;  // Into the ligature of an earlier character.
  bool Hidden = false;  // Its path has no place for it.

  // What shaping gave it: none if it was not shaped, or if it is merged into the cluster before it.
  std::vector<TSVGShapedPiece> Shaped;
  double ShapedAdvance = 0;

  bool IsShaped() const { return !Shaped.empty(); }

  bool IsSideways() const { return Turn == 90 || Turn == 270; }
};

// Spans that ask for the same font are each given a font of their own, which is still the same face and size.
inline bool IsSameFont(const TSVGTextChar& a, const TSVGTextChar& b) {
  if (a.Font == b.Font) return true;
  return a.Font && b.Font && a.Font == a.Span->Font && b.Font == b.Span->Font &&
         a.Span->Request == b.Span->Request;
}

// A band with the characters from First up to but without End.
struct TDecoratedRange {
  TSVGTextBand Band;
  size_t First;
  size_t End;
};

struct TTextContent {
  std::deque<TSVGTextSpan> Spans;  // The first is the text element's.
  std::deque<TSVGTextPathRun> Paths;
  std::vector<TSVGTextChar> Chars;
  std::vector<TDecoratedRange> Decorated;
  bool Vertical = false;
  size_t Effort = 0;

  // The coordinate in the direction of writing, and the other.
  double TSVGPoint::*Along() const { return Vertical ? &TSVGPoint::Y : &TSVGPoint::X; }
  double TSVGPoint::*Across() const { return Vertical ? &TSVGPoint::X : &TSVGPoint::Y; }
};

// Gives each character its span, font, glyph and list items.
void CollectText(TTextContent& content, const TSVGElement& text, TSVGStyleResolver& styles,
                 ISVGFontProvider& fonts, const TSVGComputedStyle& style, const TSVGLengthContext& context,
                 std::string_view language);

// Puts the characters of each chunk into the order of display, and shapes the runs of scripts that need it.
void ShapeText(TTextContent& content);

// Gives each character, of which there is at least one, its origin, advance and rotation.
void PlaceText(TTextContent& content, const TSVGLengthContext& context);

// The glyphs that an altGlyph names; none unless all of them are found.
struct TAlternateGlyph {
  const ISVGFont* Font;
  uint32_t Glyph;
};
std::vector<TAlternateGlyph> AlternateGlyphsOf(const TSVGElement& altGlyph, ISVGFontProvider& fonts,
                                               double size, size_t& effort);

// The element that an href names. A copy looks in the document that it was copied from.
const TSVGElement* TextReferenceOf(const TSVGElement& element);

}  // namespace kivsvg
