/*
 * Turns the text of property values into the types of a computed style, and resolves baseline
 * shifts and clip shapes to numbers. The parsers of compound values fill a local and assign it
 * once the whole text has been read, so a bad value changes nothing. The Apply functions report no
 * failure: on text they cannot use, they go on with the value that was there. Keywords are tried
 * in a table of names first and in a list of synonyms after it.
 */
#include <kivsvg/style/values.h>

#include <cmath>
#include <numeric>

#include <kiv/core/numbertext.h>
#include <kivsvg/dom/references.h>
#include <kivsvg/read/values.h>

#include "types/keywords.h"

namespace kivsvg {
namespace {

// Writes the value on a match only. ApplyFontStretch ignores the result and relies on that to keep
// the former stretch.
template <class TEnum>
bool TrySynonym(std::string_view text, std::initializer_list<std::pair<std::string_view, TEnum>> synonyms,
                TEnum& value) {
  for (const auto& [keyword, meaning] : synonyms) {
    if (IsKeyword(text, keyword)) {
      value = meaning;
      return true;
    }
  }
  return false;
}

}  // namespace

// Positive is upwards. With a line height of 20, "super" gives 10 and "sub" gives -10, whatever
// the font size.
double TSVGBaselineShift::Resolve(double fontSize, double lineHeight, double xHeight, double dpi) const {
  if (Kind == skLength) return Length.Resolve(fontSize, fontSize, xHeight, dpi);
  return Kind == skSuper ? lineHeight / 2 : Kind == skSub ? -lineHeight / 2 : 0;
}

// The lengths are insets from the matching side of the viewport, not coordinates, and "auto" is an
// inset of 0. A viewport of 0, 0, 100, 50 with rect(5,10,5,10) becomes 10, 5, 90, 45.
TSVGRect TSVGClipShape::Narrow(const TSVGRect& viewport, const TSVGLengthContext& context) const {
  if (!IsRect) return viewport;
  const auto inset = [&](const TSVGClipEdge& edge, TSVGLengthAxis axis) {
    return edge.IsAuto ? 0 : context.Resolve(edge.Length, axis);
  };
  return {viewport.Left + inset(Left, laHorizontal), viewport.Top + inset(Top, laVertical),
          viewport.Right - inset(Right, laHorizontal), viewport.Bottom - inset(Bottom, laVertical)};
}

std::string TSVGClipShape::ToString() const {
  if (!IsRect) return "auto";
  const auto text = [](const TSVGClipEdge& edge) { return edge.IsAuto ? "auto" : edge.Length.ToString(); };
  // Top, right, bottom, left, the order in which TryStrToSVGClipShape reads them; the rectangle in
  // Narrow starts from the left.
  return kiv::Concat("rect(", text(Top), ",", text(Right), ",", text(Bottom), ",", text(Left), ")");
}

bool TryStrToSVGFillRule(std::string_view text, TSVGFillRule& value) {
  return TryKeyword(text, FillRuleNames, value);
}
bool TryStrToSVGLineCap(std::string_view text, TSVGLineCap& value) {
  return TryKeyword(text, SVGLineCapNames, value);
}
bool TryStrToSVGLineJoin(std::string_view text, TSVGLineJoin& value) {
  return TryKeyword(text, SVGLineJoinNames, value);
}
bool TryStrToSVGVisibility(std::string_view text, TSVGVisibility& value) {
  return TryKeyword(text, VisibilityNames, value);
}
bool TryStrToSVGTextAnchor(std::string_view text, TSVGTextAnchor& value) {
  return TryKeyword(text, AnchorNames, value);
}
bool TryStrToSVGFontStyle(std::string_view text, TSVGFontStyle& value) {
  return TryKeyword(text, SVGFontStyleNames, value);
}

// The synonyms reduce the other two keywords to the question of whether to clip: "auto" does not,
// "scroll" does.
bool TryStrToSVGOverflow(std::string_view text, TSVGOverflow& value) {
  return TryKeyword(text, OverflowNames, value) ||
         TrySynonym(text, {{"auto", ovVisible}, {"scroll", ovHidden}}, value);
}

// Only the axis of a synonym counts: "rl" gives the same mode as "lr".
bool TryStrToSVGWritingMode(std::string_view text, TSVGWritingMode& value) {
  return TryKeyword(text, WritingModeNames, value) ||
         TrySynonym(text, {{"lr", wmLRTB}, {"rl-tb", wmLRTB}, {"rl", wmLRTB}, {"tb-rl", wmTB}}, value);
}

bool TryStrToSVGColorInterpolation(std::string_view text, TSVGColorInterpolation& value) {
  return TryKeyword(text, MixingNames, value) || TrySynonym(text, {{"auto", ciSRGB}}, value);
}

bool TryStrToSVGBaseline(std::string_view text, TSVGBaseline& value) {
  // The place in the table gives the enumerator, so the order has to follow TSVGBaseline.
  static constexpr std::string_view Names[] = {"auto",         "middle",      "central",    "hanging",
                                               "mathematical", "before-edge", "after-edge", "ideographic"};
  return TryKeyword(text, Names, value) || TrySynonym(text,
                                                      {{"text-before-edge", dbBeforeEdge},
                                                       {"text-after-edge", dbAfterEdge},
                                                       {"alphabetic", dbAuto},
                                                       {"baseline", dbAuto},
                                                       {"no-change", dbAuto},
                                                       {"reset-size", dbAuto},
                                                       {"use-script", dbAuto}},
                                                      value);
}

bool TryStrToSVGBaselineShift(std::string_view text, TSVGBaselineShift& value) {
  static constexpr std::string_view Names[] = {"baseline", "sub", "super"};
  // The kind starts as a length and relies on TryKeyword to leave it so when the text is no
  // keyword.
  TSVGBaselineShift shift{skLength};
  if (!TryKeyword(text, Names, shift.Kind) && !TSVGLengthReadHelper::TryParse(shift.Length, text))
    return false;
  value = shift;
  return true;
}

// Takes multiples of 90 degrees, with or without "deg", and reduces them to one turn. The quotient
// of remquo keeps its sign and its low bits, which is enough for "& 3": 450 gives 5 and so 1, -90
// gives -1 and so 3, the same as 270. For 45 the remainder is 45, and the text is refused. The
// four enumerators from go0 on must be consecutive.
bool TryStrToSVGGlyphOrientation(std::string_view text, TSVGGlyphOrientation& value) {
  if (TrySynonym(text, {{"auto", goAuto}}, value)) return true;
  text = kiv::Trim(text);
  if (kiv::EndsWithText(text, "deg")) text.remove_suffix(3);
  double angle = 0;
  if (!TryStrToSVGNumber(text, angle)) return false;
  int quarters = 0;
  if (std::abs(std::remquo(angle, 90.0, &quarters)) > 1e-4) return false;
  value = static_cast<TSVGGlyphOrientation>(go0 + (quarters & 3));
  return true;
}

bool TryStrToSVGClipEdge(std::string_view text, TSVGClipEdge& value) {
  TSVGClipEdge edge{IsKeyword(text, "auto")};
  if (!edge.IsAuto && !TSVGLengthReadHelper::TryParse(edge.Length, text)) return false;
  value = edge;
  return true;
}

bool TryStrToSVGClipShape(std::string_view text, TSVGClipShape& value) {
  if (TrySynonym(text, {{"auto", TSVGClipShape::Auto()}}, value)) return true;
  text = kiv::Trim(text);
  if (!kiv::StartsWithText(text, "rect(") || !text.ends_with(')')) return false;
  // The two tests above ensure at least 6 characters, so the size cannot wrap. "rect(1,2,3,4)" has
  // 13 and leaves the 7 of "1,2,3,4".
  text = text.substr(5, text.size() - 6);
  TSVGClipShape shape{true};
  for (TSVGClipEdge* edge : {&shape.Top, &shape.Right, &shape.Bottom, &shape.Left}) {
    if (!TryStrToSVGClipEdge(NextWord(text, WhiteSpaceOrComma), *edge)) return false;
  }
  // A fifth word makes the whole shape invalid.
  if (!NextWord(text, WhiteSpaceOrComma).empty()) return false;
  value = shape;
  return true;
}

// Takes the number of each length without resolving its unit. An empty list is refused, so "none"
// is up to the caller.
bool TryStrToSVGDashArray(std::string_view text, TSVGDoubleArray& value) {
  TSVGDoubleArray dashes;
  for (std::string_view word; !(word = NextWord(text, WhiteSpaceOrComma)).empty();) {
    TSVGLength length;
    if (!TSVGLengthReadHelper::TryParse(length, word)) return false;
    dashes.push_back(length.Value);
  }
  if (dashes.empty()) return false;
  value = std::move(dashes);
  return true;
}

// The keywords are words of a list: "underlineoverline" is neither.
TSVGTextDecorations SVGDecorationsOf(std::string_view text) {
  constexpr std::pair<std::string_view, TSVGTextDecoration> Keywords[] = {
      {"underline", tdUnderline}, {"overline", tdOverline}, {"line-through", tdLineThrough}};
  TSVGTextDecorations decorations;
  // Unknown words are passed over: "underline blink" gives the underline, and "none" gives the
  // empty set.
  for (std::string_view word; !(word = NextWord(text, WhiteSpace)).empty();) {
    for (const auto& [keyword, decoration] : Keywords) {
      if (kiv::SameText(word, keyword)) decorations.Include(decoration);
    }
  }
  return decorations;
}

std::string_view SVGReferenceOf(std::string_view text) {
  return IsKeyword(text, "none") ? std::string_view() : SVGReferenceText(text);
}

// The result is ignored, as the call is relied on to leave the value alone when the text is no
// number.
void ApplyNumber(double& value, std::string_view text) { TryStrToSVGNumber(text, value); }

// The clamp follows the parsing, so "1.5" is accepted and gives 1 rather than being dropped.
void ApplyOpacity(double& value, std::string_view text) {
  ApplyNumber(value, text);
  value = SVGClamp(value, 0, 1);
}

void ApplyLengthNumber(double& value, std::string_view text) {
  if (TSVGLength length; TSVGLengthReadHelper::TryParse(length, text)) value = length.Value;
}

void ApplySpacing(double& value, std::string_view text) {
  ApplyLengthNumber(value, IsKeyword(text, "normal") ? "0" : text);
}

// An empty array stands for a solid line, which is what "none" leaves in "parsed". A negative dash
// drops the declaration, and the former dashes stay.
void ApplyDashes(TSVGDoubleArray& dashes, std::string_view text) {
  TSVGDoubleArray parsed;
  if (!IsKeyword(text, "none") && !TryStrToSVGDashArray(text, parsed)) return;
  if (std::any_of(parsed.begin(), parsed.end(), [](double dash) { return dash < 0; })) return;
  // With negative values ruled out, a sum of 0 means that every dash is 0. Tested earlier, "-1 1"
  // would pass for a solid line.
  if (std::accumulate(parsed.begin(), parsed.end(), 0.0) == 0) parsed.clear();
  dashes = std::move(parsed);
}

// The relative keywords step from the weight of the parent, not from the current one, and stay
// within 100 to 900: from 400 "bolder" gives 700, from 700 it gives 900, and from 300 "lighter"
// gives 100.
void ApplyFontWeight(int& weight, std::string_view text, int parentWeight) {
  const int bolder = std::min(parentWeight + 300, 900);
  const int lighter = std::max(parentWeight - 300, 100);
  if (TrySynonym(text, {{"normal", 400}, {"bold", 700}, {"bolder", bolder}, {"lighter", lighter}}, weight))
    return;
  // Text that is no integer becomes 0, which is out of range and leaves the weight as it was.
  if (const int number = kiv::ParseIntOr(kiv::Trim(text), 0); number >= 1 && number <= 1000) weight = number;
}

void ApplyFontStretch(TSVGFontStretch& stretch, std::string_view text, TSVGFontStretch parentStretch) {
  // Needs enumerators that run from the narrowest to the widest without gaps. At either end a
  // further step changes nothing.
  const auto stepped = [&](int step) {
    return static_cast<TSVGFontStretch>(
        std::clamp<int>(parentStretch + step, fsUltraCondensed, fsUltraExpanded));
  };
  if (!TryKeyword(text, SVGFontStretchNames, stretch))
    TrySynonym(text, {{"wider", stepped(1)}, {"narrower", stepped(-1)}}, stretch);
}

}  // namespace kivsvg
