// Walks the content of a text element: white space, spans, fonts, position lists and decorations.

#include <kivsvg/limits.h>

#include "attributes.h"
#include "conditions.h"
#include "effort.h"
#include "text/content.h"

namespace kivsvg {
namespace {

// Size of the capitals that replace small letters: a font size of 20 gives 16.
constexpr double SmallCapsScale = 0.8;

// The range is tested before the cast, which would otherwise cut U+0120 down to 0x20, a blank.
bool IsTextSpace(char32_t c) { return c < 128 && SVGIsWsp(static_cast<char>(c)); }

// Of ASCII and Latin-1 letters only.
char32_t CapitalOf(char32_t c) {
  // Its capital lies outside Latin-1; 32 less would be U+00DF, a different letter.
  if (c == U'ÿ') return U'Ÿ';
  return kiv::IsAsciiLower(c) || (c >= U'à' && c <= U'þ' && c != U'÷') ? c - 32 : c;
}

// Nothing unless the element itself says.
std::optional<bool> PreservesSpaceHere(const TSVGElement& element) {
  // The first name present decides, so "xml:space" wins over "space". A value other than
  // "preserve" gives false, not nothing, and so overrides an ancestor.
  for (const std::string_view name : {"xml:space", "space"}) {
    if (element.HasAttribute(name)) return AttributeIs(element, name, "preserve");
  }
  return std::nullopt;
}

bool SVGPreservesSpace(const TSVGElement& text) {
  for (const TSVGElement* element = &text; element; element = element->Parent()) {
    if (const std::optional<bool> preserves = PreservesSpaceHere(*element)) return *preserves;
  }
  return false;
}

bool IsSpanElement(const TSVGElement& element) {
  const TSVGElementKind kind = element.Kind();
  return kind == ekTSpan || kind == ekTextPath || kind == ekTRef || kind == ekA || kind == ekAltGlyph;
}

// Also true when no font was found at all.
bool StandsInForSmallCaps(const TSVGTextSpan& span) {
  return span.Style.FontVariant == fvSmallCaps && !(span.Font && span.Font->GetSmallCaps());
}

// Walks the text depth first and appends its characters to the content. AddSpan resolves style and
// font of an element, CollectSpan opens and closes its frame, and Append takes positions from the
// open frames. A collapsible blank waits in FPending until more text follows. Characters and child
// spans keep pointers to spans and paths, so those containers must not move their elements as they
// grow. FContent.Effort adds up the work, and the walk stops once it reaches MaxTextEffort.
class TCollector {
 public:
  TCollector(TTextContent& content, TSVGStyleResolver& styles, ISVGFontProvider& fonts,
             const TSVGLengthContext& context, std::string_view language)
      : FContent(content), FStyles(styles), FFonts(fonts), FContext(context), FLanguage(language) {}

  void CollectRoot(const TSVGElement& text, const TSVGComputedStyle& style) {
    // A relative size is taken from the context as already resolved; resolving "2em" here would
    // double it once more.
    const bool relative = !style.FontSize.IsAbsolute() && style.FontSize.Value > 0;
    const double size = relative ? FContext.FontSize : FContext.Resolve(style.FontSize, laVertical);
    CollectSpan(AddSpan(text, style, size, nullptr), style.TextDecoration, SVGPreservesSpace(text));
    // Known only after the walk, since a textPath anywhere in the text turns vertical layout off.
    FContent.Vertical = style.WritingMode == wmTB && FContent.Paths.empty();
  }

 private:
  // The position lists of an open element. Item k belongs to its k-th character.
  struct TSVGTextFrame {
    TSVGDoubleArray X, Y, DX, DY, Rotate;
    // Index in FContent.Chars of the character that gets item 0. FlushSpace moves it on when a
    // blank from before the element is written late.
    size_t FirstChar;
    int Serial;
  };

  // White space that becomes one blank if more text follows.
  struct TPendingSpace {
    const TSVGTextSpan* Span;
    int LastSerial;  // Of the frames opened before it.
  };

  bool IsExhausted() const { return FContent.Effort >= MaxTextEffort; }

  const TSVGTextSpan& AddSpan(const TSVGElement& element, const TSVGComputedStyle& style, double size,
                              const TSVGTextSpan* parent) {
    TSVGTextSpan& span = FContent.Spans.emplace_back(TSVGTextSpan{&element, style});
    FContent.Effort += EffortOf(element, style);
    span.Style.FontSize = {size};  // So that a child which inherits it does not apply a relative size again.
    span.Request = {style.FontFamily, size, style.FontWeight, style.FontStyle, style.FontVariant,
                    style.FontStretch};
    span.Font = FFonts.ResolveFont(span.Request);
    if (StandsInForSmallCaps(span)) {
      TSVGFontRequest smaller = span.Request;
      smaller.Size *= SmallCapsScale;
      span.SmallFont = FFonts.ResolveFont(smaller);
    }
    // Without a font, the font size stands in for the line height.
    const double height = span.Font ? span.Font->GetAscent() + span.Font->GetDescent() : size;
    // Shifts add up through the nesting. The y axis points down, so raising subtracts: "super"
    // with a height of 20 gives -10, and another such one inside it -20.
    span.Shift = (parent ? parent->Shift : 0) -
                 style.BaselineShift.Resolve(size, height, FContext.XHeight, FContext.DPI);
    // A textPath starts a path of its own, and other spans stay on that of their parent.
    if (parent) span.Path = element.Kind() == ekTextPath ? &AddPath(element) : parent->Path;
    return span;
  }

  const TSVGTextPathRun& AddPath(const TSVGElement& textPath) {
    TSVGTextPathRun& run = FContent.Paths.emplace_back();
    const TSVGElement* const target = TextReferenceOf(textPath);
    TSVGPath path;
    // The run is returned even without a usable path, so the span still counts as being on one,
    // with empty metrics.
    if (!target || target->Kind() != ekPath || !BuildSVGShapePath(*target, path, FContext)) return run;
    run.Metrics = TSVGPathMetrics(path, SVGDefaultTolerance);
    FContent.Effort += run.Metrics.Points.size() + path.Count();
    TSVGLength offset;
    TSVGLengthReadHelper::ReadAttribute(offset, textPath, "startOffset");
    run.StartOffset =
        offset.Resolve(run.Metrics.TotalLength(), FContext.FontSize, FContext.XHeight, FContext.DPI);
    return run;
  }

  void CollectSpan(const TSVGTextSpan& span, TSVGTextDecorations decorations, bool preserve) {
    // An index, not a pointer, because nested spans may add entries and move this one. In "a" and
    // a blank before an underlined "b", the blank is still pending: one character is stored, and
    // the band starts at 2.
    const size_t band = FContent.Decorated.size();
    if (!decorations.IsEmpty()) {
      // A pending blank belongs to what went before.
      FContent.Decorated.push_back(
          {{span.Style, span.Font, decorations}, FContent.Chars.size() + (FPending ? 1 : 0)});
    }
    PushFrame(*span.Element);
    CollectContent(span, preserve);
    FFrames.pop_back();
    if (!decorations.IsEmpty()) FContent.Decorated[band].End = FContent.Chars.size();
  }

  void CollectContent(const TSVGTextSpan& span, bool preserve) {
    const TSVGElement& element = *span.Element;
    if (element.Kind() == ekTRef) return CollectReferenced(span, preserve);
    // Without alternate glyphs, the element's own content is collected as for any span.
    if (element.Kind() == ekAltGlyph && CollectAltGlyph(span)) return;
    for (const auto& child : element.Children()) {
      if (const TSVGTextNode* text = child->AsText()) {
        CollectCharacters(text->Text, span, preserve);
      } else if (IsSpanElement(*child->AsElement())) {
        CollectChild(*child->AsElement(), span, preserve);
      }
    }
  }

  void CollectChild(const TSVGElement& element, const TSVGTextSpan& parent, bool preserve) {
    if (IsExhausted() || FFrames.size() >= MaxRenderDepth || !ConditionsPass(element, FLanguage)) return;
    ++FContent.Effort;
    const TSVGComputedStyle style = FStyles.ComputeStyle(element, parent.Style);
    if (!style.IsDisplayed()) return;
    const double parentSize = parent.Request.Size;
    // Relative sizes refer to the parent, with half its size as the x-height: at 10, "2em" gives
    // 20 and "2ex" gives 10.
    const double size = style.FontSize.Resolve(parentSize, parentSize, parentSize / 2, FContext.DPI);
    // Only what the element itself declares opens a new band; the band of an ancestor covers these
    // characters already.
    CollectSpan(AddSpan(element, style, size, &parent),
                SVGDecorationsOf(SVGDeclaredValue(element, "text-decoration")),
                PreservesSpaceHere(element).value_or(preserve));
  }

  void CollectReferenced(const TSVGTextSpan& span, bool preserve) {
    const TSVGElement* const target = TextReferenceOf(*span.Element);
    if (!target || target == span.Element) return;
    // TextContent goes through the whole subtree, so its elements are counted even if they hold no
    // text.
    for ([[maybe_unused]] const TSVGElement& element : target->Subtree()) ++FContent.Effort;
    CollectCharacters(target->TextContent(), span, preserve);
  }

  bool CollectAltGlyph(const TSVGTextSpan& span) {
    const auto glyphs = AlternateGlyphsOf(*span.Element, FFonts, span.Request.Size, FContent.Effort);
    for (const auto [font, glyph] : glyphs) {
      // A blank before the element must come before its first glyph; for further glyphs this does
      // nothing.
      FlushSpace();
      Append({.Span = &span, .Font = font, .Glyph = glyph}, FFrames);
    }
    return !glyphs.empty();
  }

  void CollectCharacters(std::string_view text, const TSVGTextSpan& span, bool preserve) {
    for (size_t index = 1; index <= text.size() && !IsExhausted(); ++FContent.Effort) {
      const char32_t codePoint = SVGNextCodePoint(text, index);
      const bool isSpace = IsTextSpace(codePoint);
      // A kept tab or line break becomes a blank as well. Otherwise only the first of a row of
      // blanks is noted: "a", two blanks and "b" give three characters, and blanks at the very
      // start give none.
      if (!isSpace || preserve) {
        FlushSpace();
        Append(CharOf(isSpace ? ' ' : codePoint, span), FFrames);
      } else if (FollowsNonBlank() && (!FPending || TakesOverBlank(span))) {
        FPending = {&span, FSerial - 1};
      }
    }
  }

  // A blank that is not kept joins a blank before it, even one that was kept.
  bool FollowsNonBlank() const { return !FContent.Chars.empty() && FContent.Chars.back().CodePoint != ' '; }

  // A blank that content in error left pending goes with it; one from outside stands in its place.
  bool TakesOverBlank(const TSVGTextSpan& span) const {
    return FPending->Span->IsInError() && FPending->Span != &span && !span.IsInError();
  }

  // The blank is no character of the elements that were opened after it.
  void FlushSpace() {
    if (!FPending) return;
    // Serials rise along the stack, so the search can stop at the first frame that the blank
    // belongs to. Take "a", a blank, then a tspan with x="5" around "b": the tspan opened at index
    // 1, the blank now takes that index, and FirstChar becomes 2, so that "b" gets the 5.
    size_t older = FFrames.size();
    for (; older > 0 && FFrames[older - 1].Serial > FPending->LastSerial; --older)
      ++FFrames[older - 1].FirstChar;
    Append(CharOf(' ', *FPending->Span), std::span(FFrames).first(older));
    FPending.reset();
  }

  TSVGTextChar CharOf(char32_t codePoint, const TSVGTextSpan& span) {
    TSVGTextChar c{.CodePoint = StandsInForSmallCaps(span) ? CapitalOf(codePoint) : codePoint, .Span = &span};
    // Only letters that were changed shrink: in "aB" the "a" becomes a smaller "A", while "B" and
    // digits keep the full size.
    c.Font = c.CodePoint != codePoint && span.SmallFont ? span.SmallFont : span.Font;
    if (!c.Font) return c;
    c.Glyph = c.Font->GetGlyphIndex(c.CodePoint);
    // Glyph 0 means that the font lacks the character. For white space no other font is looked up.
    if (c.Glyph != 0 || IsTextSpace(c.CodePoint)) return c;
    if (const ISVGFont* cover = FFonts.ResolveCover(c.CodePoint, span.Request)) {
      FContent.Effort += EffortOf(*span.Element, span.Style);  // It starts a run, which copies the style.
      c.Font = cover;
      c.Glyph = cover->GetGlyphIndex(c.CodePoint);
    }
    return c;
  }

  // The innermost element that has an item for the character wins. The last angle of a list goes on.
  void Append(TSVGTextChar c, std::span<const TSVGTextFrame> frames) {
    // Goes from the outermost frame inwards, so later ones overwrite: x="1 2 3" outside and x="9"
    // on a span around the second character give 1, 9, 3.
    for (const TSVGTextFrame& frame : frames) {
      // Unsigned, so FirstChar must not lie beyond the new character. That is why FlushSpace
      // leaves out the frames it has just moved on.
      const size_t k = FContent.Chars.size() - frame.FirstChar;
      if (k < frame.X.size()) c.X = frame.X[k];
      if (k < frame.Y.size()) c.Y = frame.Y[k];
      if (k < frame.DX.size()) c.DX = frame.DX[k];
      if (k < frame.DY.size()) c.DY = frame.DY[k];
      if (!frame.Rotate.empty()) c.Rotate = frame.Rotate[std::min(k, frame.Rotate.size() - 1)];
    }
    FContent.Chars.push_back(c);
  }

  void PushFrame(const TSVGElement& element) {
    const auto coordinates = [&](std::string_view name, TSVGLengthAxis axis) {
      TSVGLengthArray lengths;
      TryStrToSVGLengthList(element.GetAttribute(name), lengths);
      TSVGDoubleArray values;
      for (const TSVGLength length : lengths) values.push_back(FContext.Resolve(length, axis));
      return values;
    };
    FFrames.push_back({coordinates("x", laHorizontal), coordinates("y", laVertical),
                       coordinates("dx", laHorizontal), coordinates("dy", laVertical),
                       SVGNumbersOf(element, "rotate"), FContent.Chars.size(), FSerial++});
  }

  TTextContent& FContent;
  TSVGStyleResolver& FStyles;
  ISVGFontProvider& FFonts;
  const TSVGLengthContext& FContext;
  std::string_view FLanguage;
  std::vector<TSVGTextFrame> FFrames;
  // Grows with each frame and is never reused, unlike the depth, so a pending blank can tell a
  // frame opened after it even if others have closed in between.
  int FSerial = 0;
  std::optional<TPendingSpace> FPending;
};

}  // namespace

void CollectText(TTextContent& content, const TSVGElement& text, TSVGStyleResolver& styles,
                 ISVGFontProvider& fonts, const TSVGComputedStyle& style, const TSVGLengthContext& context,
                 std::string_view language) {
  // The collector lives for this call only, and a blank still pending at the end goes with it.
  TCollector(content, styles, fonts, context, language).CollectRoot(text, style);
}

}  // namespace kivsvg
