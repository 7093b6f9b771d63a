// The steps of a layout, and the last of them: placed characters become runs and bands.

#include <kivsvg/text.h>

#include <algorithm>
#include <cmath>

#include <kiv/core/format.h>
#include <kivsvg/strings.h>

#include "text/content.h"

namespace kivsvg {
namespace {

struct TGlyphPlace {
  TSVGPoint Origin;
  TSVGRect Box;
};

// In vertical text, the origin of a character lies on the middle line of its column.
TGlyphPlace PlaceOf(const TSVGTextChar& c, bool vertical) {
  const auto [x, y] = c.Origin;
  const double ascent = c.Font->GetAscent();
  const double descent = c.Font->GetDescent();
  if (!vertical) return {c.Origin, {x, y - ascent, x + c.Advance, y + descent}};
  if (c.IsSideways()) {
    const double baseline = x - (ascent - descent) * 0.5;
    return {{baseline, y}, {baseline - descent, y, baseline + ascent, y + c.Advance}};
  }
  const TSVGPoint origin = c.Origin + c.Font->GetGlyphVerticalOrigin(c.Glyph);
  return {origin, {origin.X, y, origin.X + c.Font->GetGlyphAdvance(c.Glyph), y + c.Advance}};
}

// Each glyph's offset turns and stretches with the character.
void AppendShaped(const TSVGTextChar& c, TSVGPoint origin, TSVGGlyphArray& glyphs) {
  const double angle = c.Rotate * RadiansPerDegree;
  const double cos = std::cos(angle);
  const double sin = std::sin(angle);
  for (const TSVGShapedPiece& piece : c.Shaped) {
    const double dx = piece.Offset.X * c.Stretch;
    const double dy = piece.Offset.Y;
    glyphs.push_back(
        {piece.Glyph, origin.X + dx * cos - dy * sin, origin.Y + dx * sin + dy * cos, c.Rotate, c.Stretch});
  }
}

// The characters share their span and their font.
TSVGTextRun RunOf(std::span<const TSVGTextChar> chars, const TTextContent& content, TSVGRect& bounds) {
  const TSVGTextChar& first = chars.front();
  TSVGTextRun run{.Element = first.Span->Element,
                  .Font = first.Font,
                  .Style = first.Span->Style,
                  .Left = first.Origin.X,
                  .Right = first.Origin.X,
                  .Baseline = first.Origin.Y,
                  .OnPath = first.Span->Path != nullptr};
  for (const TSVGTextChar& c : chars) {
    if (c.Hidden || c.Merged) continue;
    const auto [origin, box] = PlaceOf(c, content.Vertical);
    if (c.IsShaped()) {
      AppendShaped(c, origin, run.Glyphs);
    } else {
      run.Glyphs.push_back({c.Glyph, origin.X, origin.Y, c.Rotate, c.Stretch});
    }
    run.Left = std::min(run.Left, box.Left);
    run.Right = std::max(run.Right, box.Right);
    bounds = bounds.Union(box);
  }
  return run;
}

// A character that starts a bar of its own: one moved across the line by a position list, and one turned by
// rotate, whose bar turns with it. A shifted baseline, as of a superscript, keeps to the bar.
double OwnTurn(const TSVGTextChar& c) { return c.Rotate - c.Turn; }

bool StartsBar(const TSVGTextChar& c, const TSVGTextChar& previous) {
  return OwnTurn(c) != 0 || OwnTurn(previous) != 0 || c.Line != previous.Line;
}

// The bars of one decorated range: one for each stretch of characters on one line across. A range that
// follows a path in part is drawn without bars.
void AppendBands(const TDecoratedRange& range, const TTextContent& content,
                 std::vector<TSVGTextBand>& bands) {
  const size_t first = bands.size();
  const TSVGTextChar* previous = nullptr;
  for (size_t i = range.First; i < range.End; ++i) {
    const TSVGTextChar& c = content.Chars[i];
    if (c.Hidden || c.Merged) continue;
    const double along = c.Origin.*content.Along();
    if (!previous || StartsBar(c, *previous)) {
      TSVGTextBand& band = bands.emplace_back(range.Band);
      band.Vertical = content.Vertical;
      band.Start = band.End = along;
      band.Across = c.Origin.*content.Across();
      band.Rotate = c.Span->Path ? 0 : OwnTurn(c);
    }
    TSVGTextBand& band = bands.back();
    band.Start = std::min(band.Start, along);
    band.End = std::max(band.End, along + c.Advance);
    band.OnPath |= c.Span->Path != nullptr;
    previous = &c;
  }
  const std::span added(bands.begin() + static_cast<std::ptrdiff_t>(first), bands.end());
  if (std::ranges::any_of(added, &TSVGTextBand::OnPath)) {
    for (TSVGTextBand& band : added) band.OnPath = true;
  }
}

}  // namespace

bool TSVGTextLayout::Layout(const TSVGElement& text, TSVGStyleResolver& styles, ISVGFontProvider* fonts,
                            const TSVGComputedStyle& style, const TSVGLengthContext& context) {
  Reset();
  if (!fonts) return false;
  TTextContent content;
  CollectText(content, text, styles, *fonts, style, context, Language);
  FEffort = content.Effort;
  if (content.Chars.empty()) return false;
  PlaceText(content, context);

  for (const TDecoratedRange& range : content.Decorated) AppendBands(range, content, FBands);
  for (auto first = content.Chars.begin(); first != content.Chars.end();) {
    const auto end = std::find_if(first, content.Chars.end(), [&](const TSVGTextChar& c) {
      return c.Span != first->Span || c.Font != first->Font;
    });
    if (first->Font) {
      TSVGTextRun run = RunOf({first, end}, content, FBounds);
      if (!run.Glyphs.empty()) FRuns.push_back(std::move(run));
    }
    first = end;
  }
  return !FRuns.empty();
}

void TSVGTextLayout::Reset() { *this = {}; }

const TSVGTextRun& TSVGTextLayout::GetRun(int index) const {
  if (index < 0 || index >= RunCount()) throw ESVGText(kiv::Format(SErrRunIndexOutOfRange, index));
  return FRuns[index];
}

const TSVGTextBand& TSVGTextLayout::GetBand(int index) const {
  if (index < 0 || index >= BandCount()) throw ESVGText(kiv::Format(SErrBandIndexOutOfRange, index));
  return FBands[index];
}

}  // namespace kivsvg
