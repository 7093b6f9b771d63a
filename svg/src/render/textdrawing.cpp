// The fonts of a frame, glyph runs and their decorations.

#include "render/frame.h"

namespace kivsvg {
namespace {

// In font sizes. The first two are for a font that does not say.
constexpr double BarThickness = 0.045;
constexpr double UnderlineOffset = 0.063;
// Negative is upwards: at a font size of 16 the line lies 4 units above the baseline.
constexpr double LineThroughOffset = -0.25;

// From the baseline to the middle of a bar: downwards, or to the right in vertical text.
double BarOffset(TSVGTextDecoration decoration, const TSVGTextBand& band, double thickness) {
  const ISVGFont& font = *band.Font;
  if (decoration == tdLineThrough) return band.Vertical ? 0 : LineThroughOffset * font.GetSize();
  if (decoration == tdOverline) return band.Vertical ? 0.5 * font.GetSize() : -font.GetAscent();
  if (band.Vertical) return -0.5 * font.GetSize();
  const double position = font.GetUnderlinePosition();
  // The font's position is taken as the upper edge of the bar, so half the thickness leads to its
  // middle. A position of 2 with a thickness of 1 gives 2.5, and RenderDecoration takes the half
  // off again. A position of zero or less falls back to the constant.
  return position > 0 ? position + thickness / 2 : UnderlineOffset * font.GetSize();
}

}  // namespace

// Runs after the style sheets are loaded, because the font-face rules are read from FStyles.
void TFrame::LoadDocumentFonts() {
  FDocumentFonts.AddDocument(FDocument);
  for (const TSVGElement& element : FDocument.Root()->Subtree()) {
    const bool isFontFace = element.Kind() == ekUnknown && element.TagName() == "font-face";
    // A font-face inside a font describes that font; only one that stands elsewhere can name a
    // font by reference.
    if (isFontFace && !(element.Parent() && element.Parent()->TagName() == "font")) LoadNamedFont(element);
  }

  if (!FRenderer.Fonts || !FRenderer.FontFiles) return;
  for (int i = 0; i < FStyles.FontFaceCount(); ++i) {
    const TSVGFontFaceRule& rule = FStyles.GetFontFace(i);
    // The sources are tried in order until one is both resolved and accepted by the font
    // collection. The count therefore goes up by one for a rule at most, not for each source.
    for (const std::string& source : rule.Sources) {
      const std::string file = FRenderer.FontFiles->ResolveFontFile(source, FDocument.BaseURI);
      if (file.empty() || !FRenderer.Fonts->AddFontResource(rule.Family, rule.Weight, rule.Style, file))
        continue;
      ++FRenderer.FLoadedFontFaces;
      break;
    }
  }
}

// A font-face element that gives a name to a font in another document.
void TFrame::LoadNamedFont(const TSVGElement& fontFace) {
  const TSVGElement* const source = fontFace.FindChildElement("font-face-src");
  const TSVGElement* const uri = source ? source->FindChildElement("font-face-uri") : nullptr;
  if (!uri || SVGReferencePath(SVGHrefOf(*uri)).empty()) return;
  const TSVGElement* const font = ReferencedElement(*uri, SVGHrefOf(*uri));
  // The font is paid for by its memory size before it is added, so a document cannot take up large
  // fonts without end.
  if (!font || font->TagName() != "font" || !SpendOnBytes(font->MemorySize())) return;
  FDocumentFonts.AddFontAs(kiv::Trim(fontFace.GetAttribute("font-family")),
                           fontFace.GetAttribute("unicode-range"), *font);
}

TSVGTextLayout TFrame::LayoutOf(const TSVGElement& text, const TSVGRenderState& state) {
  TSVGTextLayout layout;
  layout.Language = FRenderer.Language;
  // FDocumentFonts was constructed with FRenderer.Fonts, and takes its place here only when the
  // document has brought fonts of its own.
  layout.Layout(text, FStyles, FDocumentFonts.IsEmpty() ? FRenderer.Fonts : &FDocumentFonts, state.Style,
                ContextOf(state));
  // The cost is known only after the layout is made. The result is ignored here, as the layout is
  // returned in either case; callers meet the spent budget at their next payment.
  Spend(layout.Effort());
  return layout;
}

// A short text can repeat an enormous glyph many times. False if its outlines are too many to be drawn.
bool TFrame::SpendOnOutlines(const TSVGTextLayout& layout) {
  // One scratch path serves all glyphs and is cleared for each, so the outlines are counted
  // without being kept together in memory.
  const TScratchPath outline(FPaths);
  size_t segments = 0;
  for (const TSVGTextRun& run : layout.Runs()) {
    for (const TSVGGlyph& glyph : run.Glyphs) {
      // Leaves only the loop over glyphs, but the total stays above the limit, so each later run
      // stops at its first glyph. The last glyph counted is what carries the total over the limit
      // and makes the final test fail.
      if (segments > MaxTextSegments) break;
      outline->Clear();
      run.Font->GetGlyphOutline(glyph.Index, *outline);
      segments += outline->Count();
    }
  }
  // The payment stands first, so the work of counting is charged even when the text turns out to
  // be too large.
  return SpendOnBytes(segments * sizeof(TSVGPathSegment)) && segments <= MaxTextSegments;
}

void TFrame::RenderText(const TSVGElement& text, const TSVGRenderState& state) {
  const TSVGTextLayout layout = LayoutOf(text, state);
  if (layout.Runs().empty() || !SpendOnOutlines(layout)) return;
  const double factor = state.OpacityFactor * state.Style.Opacity;
  for (const TSVGTextRun& run : layout.Runs()) {
    // Each run has a style of its own, so a hidden one is skipped while its neighbours are drawn.
    // The layout is already made, so they keep their places.
    if (run.Style.Visibility != svVisible) continue;
    const bool layered = HasFill(run.Style) && HasStroke(run.Style) && LayerNeeded(run.Style);
    InLayer(layered, {}, run.Style.Opacity,
            [&] { RenderRun(run, state, layered ? state.OpacityFactor : factor); });
  }
  // The decorations follow after the last run, and so lie over the glyphs of all runs.
  for (const TSVGTextBand& band : layout.Bands()) RenderDecoration(band, state, factor);
}

void TFrame::RenderRun(const TSVGTextRun& run, const TSVGRenderState& state, double factor) {
  const TSVGComputedStyle& style = run.Style;
  const TScratchPath outlines(FPaths);
  // Outlines are needed only for a pattern or a stroke. A plain fill leaves this path empty and
  // goes to the backend as glyphs.
  if (IsPatternPaint(style.Fill) || HasStroke(style)) SVGAppendGlyphRun(run.Font, run.Glyphs, *outlines);

  const double opacity = style.FillOpacity * factor;
  const TSVGPaint fill = PaintIfPattern(*outlines, style.Fill, frNonZero, nullptr, state, opacity);
  if (fill.Kind != spNone) FBackend.DrawGlyphRun(run.Font, run.Glyphs, state.Matrix, fill, opacity);
  // The outlines may have been made for a pattern alone; StrokeOutline then returns by itself.
  if (!outlines->IsEmpty()) StrokeOutline(*outlines, style, state, factor);
}

void TFrame::RenderDecoration(const TSVGTextBand& band, const TSVGRenderState& state, double factor) {
  // The comparisons are negated so that NaN is refused too, together with an empty or reversed
  // band.
  if (band.OnPath || !(band.End > band.Start) || !band.Font || !(band.Font->GetSize() > 0)) return;
  const TSVGComputedStyle& style = band.Style;
  const double designed = band.Font->GetUnderlineThickness();
  const double thickness = designed > 0 ? designed : BarThickness * band.Font->GetSize();
  const TSVGPoint pivot =
      band.Vertical ? TSVGPoint{band.Across, band.Start} : TSVGPoint{band.Start, band.Across};
  // The bar is laid out unturned and then rotated about the start of the band on its baseline, so
  // that it follows rotated glyphs.
  const TSVGMatrix turn = TSVGMatrix::RotationAbout(band.Rotate, pivot.X, pivot.Y);
  for (const TSVGTextDecoration decoration : band.Decorations) {
    // The edge nearer to zero. For a horizontal underline at Across 100 in a font of size 20 that
    // gives neither measure, the thickness is 0.9 and the middle lies at 101.26, so the bar
    // reaches from 100.81 to 101.71.
    const double near = band.Across + BarOffset(decoration, band, thickness) - thickness / 2;
    const TSVGRect rect = band.Vertical ? TSVGRect{near, band.Start, near + thickness, band.End}
                                        : TSVGRect{band.Start, near, band.End, near + thickness};
    const TScratchPath bar(FPaths);
    // The corners are turned one by one, because a rotated bar can no longer be held in a
    // rectangle with level sides.
    bar->MoveTo(turn.Transform({rect.Left, rect.Top}));
    bar->LineTo(turn.Transform({rect.Right, rect.Top}));
    bar->LineTo(turn.Transform({rect.Right, rect.Bottom}));
    bar->LineTo(turn.Transform({rect.Left, rect.Bottom}));
    bar->Close();
    const double opacity = style.FillOpacity * factor;
    const TSVGPaint fill = PaintIfPattern(*bar, style.Fill, frNonZero, nullptr, state, opacity);
    if (fill.Kind != spNone) FBackend.FillPath(*bar, state.Matrix, fill, frNonZero, opacity);
    StrokeOutline(*bar, style, state, factor);
  }
}

// Appends to the path without clearing it, so segments that were there before also make the result
// true. When the outlines are too many, the path is left as it was.
bool TFrame::BuildTextPath(const TSVGTextLayout& layout, TSVGPath& path) {
  if (!SpendOnOutlines(layout)) return false;
  for (const TSVGTextRun& run : layout.Runs()) SVGAppendGlyphRun(run.Font, run.Glyphs, path);
  return !path.IsEmpty();
}

}  // namespace kivsvg
