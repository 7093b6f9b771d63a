// Places collected characters: shaping, ligatures, the pen, textLength, anchors and paths, in that order.

#include <algorithm>
#include <cmath>

#include "attributes.h"
#include "text/content.h"

namespace kivsvg {
namespace {

// Turns collected characters into final positions through a series of passes that rewrite the same
// array in the content. PlaceText drives them: glyphs are settled first, then the pen sets origins
// and advances, and the later passes move, stretch, turn or hide what the pen laid down.
// Characters merged into a ligature or cluster stay in the array but the pen skips them. Each pass
// relies on the fields that earlier ones filled, so their order matters.
constexpr std::pair<char32_t, char32_t> UprightRanges[] = {
    {0x1100, 0x11FF}, {0x2E80, 0x303E}, {0x3041, 0x33FF},  {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7AF}, {0xF900, 0xFAFF},  {0xFE10, 0xFE1F}, {0xFE30, 0xFE4F},
    {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD}};

// A ligature ends with its element, and at a character that has a position of its own.
void MergeRuns(std::span<TSVGTextChar> chars) {
  TSVGCodePointArray codePoints;
  for (const TSVGTextChar& c : chars) codePoints.push_back(c.CodePoint);
  // The code points run parallel to the characters, so one index serves both. For a ligature of
  // three at index 0, characters 1 and 2 become merged and the loop then passes over them.
  for (size_t i = 0; i < chars.size(); ++i) {
    TSVGTextChar& first = chars[i];
    if (!first.Font || first.CodePoint == 0 || first.Merged || first.IsShaped()) continue;
    size_t length = 1;
    const uint32_t glyph = first.Font->GetGlyphForRun(codePoints, i, length);
    if (glyph == 0 || length < 2 || length > chars.size() - i) continue;
    const std::span rest = chars.subspan(i + 1, length - 1);
    const auto joins = [&](const TSVGTextChar& c) {
      return c.Span == first.Span && c.CodePoint != 0 && !c.X && !c.Y && !c.DX && !c.DY;
    };
    // One character that cannot join rejects the whole ligature; the first then keeps its own
    // glyph, and no shorter match is tried.
    if (!std::ranges::all_of(rest, joins)) continue;
    first.Glyph = glyph;
    for (TSVGTextChar& c : rest) c.Merged = true;
  }
}

double TurnOf(const TSVGTextChar& c) {
  const TSVGGlyphOrientation orientation = c.Span->Style.GlyphOrientationVertical;
  if (orientation == goAuto) return SVGStandsUpright(c.CodePoint) ? 0 : 90;
  // Relies on the orientations being numbered in quarter turns from go0: the next one gives 90
  // degrees.
  return 90 * (orientation - go0);
}

// How far the dominant baseline moves a glyph down.
double BaselineOffset(const TSVGTextChar& c, const TSVGLengthContext& context) {
  if (!c.Font) return 0;
  switch (c.Span->Style.Baseline) {
    case dbAuto:
      return 0;
    case dbMiddle:
      return context.XHeight * 0.5;
    case dbCentral:
      // With ascent 8 and descent 2 this gives 3, so the glyph reaches from 5 above the line to 5
      // below it.
      return (c.Font->GetAscent() - c.Font->GetDescent()) * 0.5;
    case dbHanging:
      return c.Font->GetAscent() * 0.8;
    case dbMathematical:
      return c.Font->GetAscent() * 0.5;
    case dbBeforeEdge:
      return c.Font->GetAscent();
    default:
      return -c.Font->GetDescent();
  }
}

// A kerning length of the style stands in for the font's pairs.
double KerningBetween(const TSVGTextChar& previous, const TSVGTextChar& c, bool vertical) {
  // The caller subtracts the result from the pen, hence the sign: a kerning length of 2 returns -2
  // and widens the gap by 2. It applies to shaped text too.
  if (c.Span->Style.Kerning) return -*c.Span->Style.Kerning;
  if (c.IsShaped() || previous.IsShaped()) return 0;  // Shaping kerned them.
  if (!c.Font || !IsSameFont(previous, c) || c.IsSideways() != previous.IsSideways()) return 0;
  return vertical && !c.IsSideways() ? c.Font->GetGlyphVerticalKerning(previous.Glyph, c.Glyph)
                                     : c.Font->GetGlyphKerning(previous.Glyph, c.Glyph);
}

// The spacing that follows the glyph, which is no part of it.
double SpacingAfter(const TSVGTextChar& c) {
  // Scaled by the stretch because MapOntoPath subtracts it from an advance that textLength may
  // already have stretched.
  return (c.Span->Style.LetterSpacing + (c.CodePoint == ' ' ? c.Span->Style.WordSpacing : 0)) * c.Stretch;
}

double AdvanceOf(const TSVGTextChar& c, bool vertical) {
  double advance = 0;
  if (c.IsShaped()) {
    advance = c.ShapedAdvance;
  } else if (c.Font) {
    advance = vertical && !c.IsSideways() ? c.Font->GetGlyphVerticalAdvance(c.Glyph)
                                          : c.Font->GetGlyphAdvance(c.Glyph);
  }
  return advance + SpacingAfter(c);
}

void RunPen(TTextContent& content, const TSVGLengthContext& context) {
  const bool vertical = content.Vertical;
  TSVGPoint pen;
  const TSVGTextChar* previous = nullptr;
  for (TSVGTextChar& c : content.Chars) {
    c.Origin = pen;
    // A merged character keeps the pen's place and no advance, so a chunk that ends in a ligature
    // still measures up to the ligature's end.
    if (c.Merged) continue;
    // Kerning comes before the position lists, so an absolute coordinate along the line overrides
    // it while a relative one adds to it.
    if (previous) pen.*content.Along() -= KerningBetween(*previous, c, vertical);
    pen = {c.X.value_or(pen.X) + c.DX.value_or(0), c.Y.value_or(pen.Y) + c.DY.value_or(0)};

    const double shift = c.Span->Shift + BaselineOffset(c, context);
    c.Line = pen.*content.Across();
    c.Origin = pen + (vertical ? TSVGPoint{-shift, 0} : TSVGPoint{0, shift});
    c.Rotate += c.Turn;
    c.Advance = c.Span->IsInError() ? 0 : AdvanceOf(c, vertical);
    // Only the pen's own position carries on; the baseline shift went into the origin alone and so
    // does not build up from character to character.
    pen.*content.Along() += c.Advance;
    previous = &c;
  }
}

double ExtentOf(std::span<const TSVGTextChar> chars, double TSVGPoint::*along) {
  // Measures from the first origin to the end of the last advance, including the spacing after it.
  // The span must not be empty.
  return chars.back().Origin.*along + chars.back().Advance - chars.front().Origin.*along;
}

bool IsWithin(const TSVGElement* element, const TSVGElement& ancestor) {
  for (; element; element = element->Parent()) {
    if (element == &ancestor) return true;
  }
  return false;
}

// Fits the characters of one element to its textLength. Those that follow it in its chunk move with its end.
void FitSpan(TTextContent& content, const TSVGElement& element, const TSVGLengthContext& context) {
  // The negative start value stands for a missing attribute, and a negative length is ignored in
  // the same way.
  TSVGLength length{-1};
  TSVGLengthReadHelper::ReadAttribute(length, element, "textLength");
  if (length.Value < 0) return;
  std::vector<TSVGTextChar>& chars = content.Chars;
  const auto within = [&](const TSVGTextChar& c) { return IsWithin(c.Span->Element, element); };
  const auto first = std::ranges::find_if(chars, within);
  const auto end = std::find_if_not(first, chars.end(), within);
  // A single character leaves no gap to divide by.
  if (end - first < 2) return;
  double TSVGPoint::*const along = content.Along();
  const double target = context.Resolve(length, content.Vertical ? laVertical : laHorizontal);
  const double natural = ExtentOf(std::span(first, end), along);

  if (content.Vertical || !AttributeIs(element, "lengthAdjust", "spacingAndGlyphs")) {
    const auto gaps = static_cast<double>(end - first - 1);
    double index = 0;
    // Three characters with a natural extent of 30 and a target of 36 move by 0, 3 and 6. Advances
    // stay as they are, so the last one ends at the target.
    for (TSVGTextChar& c : std::span(first, end)) c.Origin.*along += index++ * (target - natural) / gaps;
  } else if (natural > 0) {
    // From 40 to 60 the stretch is 1.5: with the start at 100, an origin at 110 goes to 115 and an
    // advance of 10 becomes 15. Nested fits multiply their stretches.
    const double stretch = target / natural;
    const double start = first->Origin.X;
    for (TSVGTextChar& c : std::span(first, end)) {
      c.Origin.X = (c.Origin.X - start) * stretch + start;
      c.Advance *= stretch;
      c.Stretch *= stretch;
    }
  }
  const auto opensChunk = [&](const TSVGTextChar& c) { return (content.Vertical ? c.Y : c.X).has_value(); };
  for (TSVGTextChar& c : std::span(end, std::find_if(end, chars.end(), opensChunk)))
    c.Origin.*along += target - natural;
}

// Inner elements first, so that an outer length takes in what the inner ones made.
void FitTextLength(TTextContent& content, const TSVGLengthContext& context) {
  // The other way round, an inner fit would change an extent that the outer one had already set.
  for (auto span = content.Spans.rbegin(); span != content.Spans.rend(); ++span)
    FitSpan(content, *span->Element, context);
}

// A character with an absolute position in the direction of writing starts a chunk.
void AnchorChunks(TTextContent& content) {
  const auto opensChunk = [&](const TSVGTextChar& c) { return (content.Vertical ? c.Y : c.X).has_value(); };
  for (auto first = content.Chars.begin(); first != content.Chars.end();) {
    // The search starts one further on, so a chunk holds at least its first character and the loop
    // moves forward.
    const std::span chunk(first, std::find_if(first + 1, content.Chars.end(), opensChunk));
    const TSVGTextAnchor anchor = first->Span->Style.TextAnchor;
    if (anchor != taStart) {
      // The spacing after the last letter is no part of the chunk's extent.
      const auto last = std::find_if(chunk.rbegin(), chunk.rend(),
                                     [](const TSVGTextChar& c) { return !c.Merged && !c.Span->IsInError(); });
      const double trailing = last == chunk.rend() ? 0 : last->Span->Style.LetterSpacing;
      // With an extent of 52 and a letter spacing of 2, middle shifts by 25 and end by 50.
      const double shift = (ExtentOf(chunk, content.Along()) - trailing) * (anchor == taMiddle ? 0.5 : 1);
      for (TSVGTextChar& c : chunk) c.Origin.*content.Along() -= shift;
    }
    first += std::ssize(chunk);
  }
}

// The middle of the glyph goes onto the path; its y becomes a distance from the path.
void MapOntoPath(TSVGTextChar& c, const TSVGTextPathRun& path) {
  // Until here X is a distance along the path. With a start offset of 10, an X of 20 and a glyph 8
  // wide, the path is sampled at 34 and the origin then steps back 4 along the tangent there.
  const double half = c.Merged ? 0 : (c.Advance - SpacingAfter(c)) * 0.5;
  TSVGPoint point;
  TSVGPoint direction;
  c.Hidden = !path.Metrics.PlaceAt(path.StartOffset + c.Origin.X + half, point, direction);
  if (c.Hidden) return;
  c.Rotate += std::atan2(direction.Y, direction.X) / RadiansPerDegree;
  c.Origin = point - direction * half + LeftNormal(direction) * c.Origin.Y;
}

}  // namespace

bool SVGStandsUpright(char32_t codePoint) {
  return std::ranges::any_of(UprightRanges, [=](const auto& range) {
    return codePoint >= range.first && codePoint <= range.second;
  });
}

void PlaceText(TTextContent& content, const TSVGLengthContext& context) {
  if (content.Vertical) {
    // Must precede shaping, which breaks runs where the turn changes and leaves upright glyphs
    // alone.
    for (TSVGTextChar& c : content.Chars) c.Turn = TurnOf(c);
  }
  // May reorder the characters in place, so the pen can run only afterwards. MergeRuns skips what
  // was shaped here.
  ShapeText(content);
  MergeRuns(content.Chars);
  RunPen(content, context);
  FitTextLength(content, context);
  AnchorChunks(content);
  // Paths come last because they replace straight-line coordinates, which the fitting and
  // anchoring passes still measure.
  for (TSVGTextChar& c : content.Chars) {
    if (c.Span->Path) MapOntoPath(c, *c.Span->Path);
  }
}

}  // namespace kivsvg
