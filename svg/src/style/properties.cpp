// Each property is a row that names its field in the computed style and the function that reads its values.

#include <kivsvg/style/properties.h>

#include <cmath>
#include <concepts>
#include <numeric>
#include <unordered_map>

#include <kivsvg/read/values.h>

#include "read/inlinestyle.h"
#include "style/propertytable.h"
#include "types/keywords.h"

namespace kivsvg {
namespace {

using TStyle = TSVGComputedStyle;

// A row has two separate entry points: Accepts judges a text without touching a real style, and
// Apply writes it into one. Both expect text that is already trimmed, which SVGAcceptsValue and
// ApplyProperty see to.
struct TPropertyRow {
  std::string_view Name;
  bool Inherits;
  void (*Apply)(TStyle& style, std::string_view text, const TStyle& parent);
  bool (*Accepts)(
      std::string_view text);  // Whether a declaration of the value counts; "inherit" always does.
};

// `Path` leads from the style to the field. `Read` is a parser, an applier, or one that also takes the
// parent's value.
template <auto Read, auto... Path>
void Field(TStyle& style, std::string_view text, const TStyle& parent) {
  // The fold applies the member pointers from left to right: with &TStyle::Pen and &TSVGPen::Width
  // it yields style.Pen.Width. A single pointer gives a field of the style itself.
  auto& value = (style.*....*Path);
  const auto& parentValue = (parent.*....*Path);
  // Handled before any reader runs, so the readers need not know the word. Otherwise the first
  // signature that compiles is used, and a result of the reader is dropped here.
  if (kiv::SameText(text, "inherit")) {
    value = parentValue;
  } else if constexpr (requires { Read(text, value); }) {
    Read(text, value);
  } else if constexpr (requires { Read(value, text); }) {
    Read(value, text);
  } else {
    Read(value, text, parentValue);
  }
}

template <auto Read, auto Member>
constexpr auto PenField = Field<Read, &TStyle::Pen, Member>;

// A parser that says whether it understood the text decides; a value that is only applied is taken as it is.
template <auto Read, auto... Path>
bool Accepts(std::string_view text) {
  // The reader writes into a style that is thrown away, so a text can be judged before the cascade
  // decides whether it is used at all.
  TStyle scratch;
  auto& value = (scratch.*....*Path);
  if constexpr (requires {
                  { Read(text, value) } -> std::same_as<bool>;
                }) {
    return Read(text, value);
  } else if constexpr (requires {
                         { Read(value, text) } -> std::same_as<bool>;
                       }) {
    return Read(value, text);
  } else {
    return true;
  }
}

// A property whose declaration counts when its reader understands the text.
template <auto Read, auto... Path>
constexpr TPropertyRow Row(std::string_view name, bool inherits) {
  // One reader serves both for judging and for applying, so the two cannot disagree. Rows written
  // out in braces pair an applier with a check of their own, because the applier returns nothing
  // and Accepts would then let any text through.
  return {name, inherits, Field<Read, Path...>, Accepts<Read, Path...>};
}

bool AcceptsNumber(std::string_view text) {
  double value = 0;
  return TryStrToSVGNumber(text, value);
}

bool AcceptsLength(std::string_view text) {
  TSVGLength length;
  return TSVGLengthReadHelper::TryParse(length, text);
}

// Zero is a valid size; a negative one makes the declaration not count, so that a weaker
// declaration can still win.
bool AcceptsSize(std::string_view text) {
  TSVGLength length;
  return TSVGLengthReadHelper::TryParse(length, text) && length.Value >= 0;
}

// The keywords of font-size step by a factor of 1.2 (CSS 2, section 15.7): the absolute ones from medium, the
// initial size, and larger and smaller from the parent's size.
bool TryFontSizeKeyword(std::string_view text, double& factor, bool& relative) {
  static constexpr std::pair<std::string_view, int> Steps[] = {
      {"xx-small", -3}, {"x-small", -2}, {"small", -1},   {"medium", 0}, {"large", 1},
      {"x-large", 2},   {"xx-large", 3}, {"smaller", -1}, {"larger", 1}};
  for (const auto& [name, step] : Steps) {
    if (!IsKeyword(text, name)) continue;
    // For example x-large gives 1.2 * 1.2 = 1.44, and smaller gives 1 / 1.2, about 0.83.
    factor = std::pow(1.2, step);
    relative = name == "smaller" || name == "larger";
    return true;
  }
  return false;
}

bool AcceptsFontSize(std::string_view text) {
  double factor = 1;
  bool relative = false;
  return AcceptsSize(text) || TryFontSizeKeyword(text, factor, relative);
}

bool AcceptsSpacing(std::string_view text) { return IsKeyword(text, "normal") || AcceptsLength(text); }

bool AcceptsKerning(std::string_view text) { return IsKeyword(text, "auto") || AcceptsLength(text); }

// A length, which turns the font's kerning off (SVG 1.1, section 10.11).
void ApplyKerning(std::optional<double>& kerning, std::string_view text) {
  // An empty optional stands for auto, which keeps it apart from a written length of 0. A text
  // that is neither leaves the field alone.
  if (IsKeyword(text, "auto")) kerning.reset();
  if (TSVGLength length; TSVGLengthReadHelper::TryParse(length, text)) kerning = length.Value;
}

bool AcceptsDashes(std::string_view text) {
  TSVGDoubleArray dashes;
  return IsKeyword(text, "none") || TryStrToSVGDashArray(text, dashes);
}

bool AcceptsColor(std::string_view text) {
  TSVGColor color;
  return IsKeyword(text, "currentColor") || color.TryParse(text);
}

// none, currentColor, a colour, or a reference with an optional fallback of one of those. A colour may be
// followed by an ICC colour, which is ignored.
bool AcceptsPaint(std::string_view text) {
  // For `url(#a) red icc-color(x)` the reference is cut off first, then the ICC part, and "red" is
  // judged. A reference alone is enough, but one without its closing bracket is refused.
  text = kiv::Trim(text);
  if (kiv::StartsWithText(text, "url(")) {
    const size_t close = text.find(')');
    if (close == text.npos) return false;
    text = kiv::Trim(text.substr(close + 1));
    if (text.empty()) return true;
  }
  // A text that starts with the ICC colour is not cut, since no plain colour stands before it.
  if (const size_t icc = kiv::FindText(text, "icc-color("); icc != text.npos && icc > 0) {
    text = kiv::Trim(text.substr(0, icc));
  }
  return IsKeyword(text, "none") || AcceptsColor(text);
}

// Field still copies the parent's paint for "inherit". Any other text may need a document to find
// its server, which a row does not have, so TSVGStyleResolver::ApplyPaint reads it.
void LeavePaint(TSVGPaint&, std::string_view) {}

void ApplyStrokeWidth(double& width, std::string_view text) {
  // The start value is itself refused below, so if nothing is read into it the old width stays,
  // just as it does for a negative width.
  double parsed = -1;
  ApplyLengthNumber(parsed, text);
  if (parsed >= 0) width = parsed;
}

// A relative size becomes a multiple of the parent's, in the parent's unit, so that children inherit the size
// itself and not the factor.
void ApplyFontSize(TSVGLength& size, std::string_view text, const TSVGLength& parentSize) {
  double keywordFactor = 1;
  bool relative = false;
  if (TryFontSizeKeyword(text, keywordFactor, relative)) {
    // With a parent size of 10pt, larger gives 12pt; large ignores the parent and gives 1.2 times
    // the initial size.
    const TSVGLength base = relative ? parentSize : TStyle::Initial().FontSize;
    size = {base.Value * keywordFactor, base.LengthUnit};
    return;
  }
  TSVGLength parsed;
  if (!TSVGLengthReadHelper::TryParse(parsed, text) || parsed.Value < 0) return;
  // An ex counts as half an em, so 2ex under a parent of 12pt has the factor 1 and gives 12pt, as
  // 100% does. Negative sizes have been refused above, which leaves -1 free to mark a unit that
  // does not depend on the parent; such a size is stored as written.
  const double factor = parsed.LengthUnit == luEm        ? parsed.Value
                        : parsed.LengthUnit == luEx      ? parsed.Value / 2
                        : parsed.LengthUnit == luPercent ? parsed.Value / 100
                                                         : -1;
  size = factor < 0 ? parsed : TSVGLength{parentSize.Value * factor, parentSize.LengthUnit};
}

// Lengths of the pen and of spacing, in user units: a percentage is of the viewport's diagonal, em and ex are
// of the element's own font.
double LengthOf(const TSVGLength& length, const TStyle& style, const TSVGLengthContext& context) {
  // The element's own size is resolved first and then serves as the em of the length: at a size of
  // 20, 0.5em is 10 and so is 1ex. The font-size must therefore be in the style before lengths are
  // resolved against it.
  const double fontSize =
      style.FontSize.Resolve(context.FontSize, context.FontSize, context.XHeight, context.DPI);
  return length.Resolve(context.Viewport.PercentBase(laDiagonal), fontSize, fontSize / 2, context.DPI);
}

// On failure `value` keeps what it held.
bool TryLength(std::string_view text, const TStyle& style, const TSVGLengthContext& context, double& value) {
  TSVGLength length;
  if (!TSVGLengthReadHelper::TryParse(length, text)) return false;
  value = LengthOf(length, style, context);
  return true;
}

void ApplyDashLengths(TStyle& style, std::string_view text, const TSVGLengthContext& context) {
  TSVGDoubleArray dashes;
  if (!IsKeyword(text, "none")) {
    for (std::string_view word; !(word = NextWord(text, WhiteSpaceOrComma)).empty();) {
      double dash = 0;
      // One unreadable or negative entry drops the whole list, and the pen keeps the dashes it
      // had. Text made only of separators ends the same way below.
      if (!TryLength(word, style, context, dash) || dash < 0) return;
      dashes.push_back(dash);
    }
    if (dashes.empty()) return;
  }
  // No entry is negative here, so the sum is 0 only if all are zero or the list is empty. "0 0"
  // thus ends like "none", as an empty list; "5 0" is kept.
  if (std::accumulate(dashes.begin(), dashes.end(), 0.0) == 0) dashes.clear();
  style.Pen.Dashes = std::move(dashes);
}

// For the color property, Field passes the parent's colour as `currentColor`, so there the keyword
// means the same as "inherit".
void ApplyColor(TSVGColor& color, std::string_view text, TSVGColor currentColor) {
  if (!color.TryParse(text) && IsKeyword(text, "currentColor")) color = currentColor;
}

// Field would hand over the parent's stop colour, but currentColor means the element's own color.
// That property must therefore be applied before this one.
void StopColorField(TStyle& style, std::string_view text, const TStyle& parent) {
  if (kiv::SameText(text, "inherit")) style.StopColor = parent.StopColor;
  ApplyColor(style.StopColor, text, style.Color);
}

// The values of display in CSS 2. An SVG element is drawn with any of them but none.
constexpr std::string_view DisplayKeywords =
    "inline block list-item run-in compact marker table inline-table table-row-group table-header-group "
    "table-footer-group table-row table-column-group table-column table-cell table-caption none";

// Returns false for a word outside the list, so that the declaration does not count: "table-cell"
// gives sdInline, while "flex" leaves the display alone. Whole words are compared, because a
// search in the list would also accept "inline block".
bool ApplyDisplay(TSVGDisplay& display, std::string_view text) {
  bool known = false;
  std::string_view keywords = DisplayKeywords;
  for (std::string_view word; !known && !(word = NextWord(keywords, WhiteSpaceOrComma)).empty();)
    known = IsKeyword(text, word);
  if (!known) return false;
  display = IsKeyword(text, "none") ? sdNone : sdInline;
  return true;
}
void ApplyFamily(std::string& family, std::string_view text) { family.assign(text); }
void ApplyReference(std::string& reference, std::string_view text) { reference = SVGReferenceOf(text); }
void ApplyDecorations(TSVGTextDecorations& set, std::string_view text) { set = SVGDecorationsOf(text); }
bool ApplyVariant(TSVGFontVariant& variant, std::string_view text) {
  return TryKeyword(text, SVGFontVariantNames, variant);
}

// The rows are indexed by TSVGProperty, so they must stand in the order of its enumerators. Two
// rows may share a field: both baseline properties write Baseline, and the one applied later wins.
constexpr TPropertyRow Properties[] = {
    {"fill", true, Field<LeavePaint, &TStyle::Fill>, AcceptsPaint},
    {"fill-opacity", true, Field<ApplyOpacity, &TStyle::FillOpacity>, AcceptsNumber},
    Row<TryStrToSVGFillRule, &TStyle::FillRule>("fill-rule", true),
    {"stroke", true, Field<LeavePaint, &TStyle::Stroke>, AcceptsPaint},
    {"stroke-opacity", true, Field<ApplyOpacity, &TStyle::StrokeOpacity>, AcceptsNumber},
    {"stroke-width", true, PenField<ApplyStrokeWidth, &TSVGPen::Width>, AcceptsSize},
    Row<TryStrToSVGLineCap, &TStyle::Pen, &TSVGPen::Cap>("stroke-linecap", true),
    Row<TryStrToSVGLineJoin, &TStyle::Pen, &TSVGPen::Join>("stroke-linejoin", true),
    {"stroke-miterlimit", true, PenField<ApplyNumber, &TSVGPen::MiterLimit>, AcceptsNumber},
    {"stroke-dasharray", true, PenField<ApplyDashes, &TSVGPen::Dashes>, AcceptsDashes},
    {"stroke-dashoffset", true, PenField<ApplyLengthNumber, &TSVGPen::DashOffset>, AcceptsLength},
    {"opacity", false, Field<ApplyOpacity, &TStyle::Opacity>, AcceptsNumber},
    {"color", true, Field<ApplyColor, &TStyle::Color>, AcceptsColor},
    Row<ApplyDisplay, &TStyle::Display>("display", false),
    Row<TryStrToSVGVisibility, &TStyle::Visibility>("visibility", true),
    Row<ApplyFamily, &TStyle::FontFamily>("font-family", true),
    {"font-size", true, Field<ApplyFontSize, &TStyle::FontSize>, AcceptsFontSize},
    Row<TryStrToSVGFillRule, &TStyle::ClipRule>("clip-rule", true),
    Row<TryStrToSVGOverflow, &TStyle::Overflow>("overflow", false),
    Row<ApplyReference, &TStyle::ClipPath>("clip-path", false),
    Row<ApplyReference, &TStyle::Mask>("mask", false),
    Row<ApplyReference, &TStyle::Filter>("filter", false),
    Row<TryStrToSVGTextAnchor, &TStyle::TextAnchor>("text-anchor", true),
    Row<ApplyFontWeight, &TStyle::FontWeight>("font-weight", true),
    Row<TryStrToSVGFontStyle, &TStyle::FontStyle>("font-style", true),
    {"letter-spacing", true, Field<ApplySpacing, &TStyle::LetterSpacing>, AcceptsSpacing},
    {"word-spacing", true, Field<ApplySpacing, &TStyle::WordSpacing>, AcceptsSpacing},
    Row<TryStrToSVGColorInterpolation, &TStyle::ColorInterpolation>("color-interpolation", true),
    Row<TryStrToSVGColorInterpolation, &TStyle::ColorInterpolationFilters>("color-interpolation-filters",
                                                                           true),
    Row<ApplyReference, &TStyle::MarkerStart>("marker-start", true),
    Row<ApplyReference, &TStyle::MarkerMid>("marker-mid", true),
    Row<ApplyReference, &TStyle::MarkerEnd>("marker-end", true),
    Row<TryStrToSVGBaseline, &TStyle::Baseline>("dominant-baseline", false),
    Row<TryStrToSVGBaseline, &TStyle::Baseline>("alignment-baseline", false),
    Row<ApplyDecorations, &TStyle::TextDecoration>("text-decoration", true),
    Row<TryStrToSVGBaselineShift, &TStyle::BaselineShift>("baseline-shift", false),
    Row<ApplyFontStretch, &TStyle::FontStretch>("font-stretch", true),
    Row<ApplyVariant, &TStyle::FontVariant>("font-variant", true),
    {"stop-color", false, StopColorField, AcceptsColor},
    {"stop-opacity", false, Field<ApplyOpacity, &TStyle::StopOpacity>, AcceptsNumber},
    Row<TryStrToSVGClipShape, &TStyle::Clip>("clip", false),
    Row<TryStrToSVGWritingMode, &TStyle::WritingMode>("writing-mode", true),
    Row<TryStrToSVGGlyphOrientation, &TStyle::GlyphOrientationVertical>("glyph-orientation-vertical", true),
    {"kerning", true, Field<ApplyKerning, &TStyle::Kerning>, AcceptsKerning},
};
// Catches a missing or surplus row, but not two rows that have changed places.
static_assert(std::size(Properties) == SVGPropertyCount);

}  // namespace

std::string_view SVGPropertyName(TSVGProperty property) { return Properties[property].Name; }

bool SVGPropertyInherits(TSVGProperty property) { return Properties[property].Inherits; }

std::optional<TSVGProperty> FindProperty(std::string_view name) {
  // Built on the first call and kept. The keys are views of the literals in the table, which live
  // as long as the program. The lookup is case-sensitive and takes the name as it is, without
  // trimming.
  static const auto byName = [] {
    std::unordered_map<std::string_view, TSVGProperty> map;
    for (size_t i = 0; i < SVGPropertyCount; ++i)
      map.emplace(Properties[i].Name, static_cast<TSVGProperty>(i));
    return map;
  }();
  const auto found = byName.find(name);
  return found != byName.end() ? std::optional(found->second) : std::nullopt;
}

bool TryStrToSVGProperty(std::string_view text, TSVGProperty& property) {
  const auto found = FindProperty(kiv::LowerCase(kiv::Trim(text)));
  // An unknown name yields prFill, which is a real property, so the result has to be checked
  // before `property` is used.
  property = found.value_or(prFill);
  return found.has_value();
}

// Resolves lengths to user units, which the rows cannot do because they get no context. True means
// that the property belongs here, even if its text was unreadable and the old value stays. False
// means that nothing was done: the property is none of these, or the text is "inherit", which
// ApplyProperty copies from the parent.
bool ApplyLengthProperty(TStyle& style, TSVGProperty property, std::string_view text, const TStyle& parent,
                         const TSVGLengthContext& context) {
  text = kiv::Trim(text);
  if (kiv::SameText(text, "inherit")) return false;
  const bool spacing = property == prLetterSpacing || property == prWordSpacing;
  // Normal spacing adds nothing, so it takes the same path as a written 0.
  if (spacing && IsKeyword(text, "normal")) text = "0";
  double value = 0;
  switch (property) {
    case prStrokeWidth:
      // A negative or unreadable width is ignored but still counts as handled; the width stays as
      // it was.
      if (TryLength(text, style, context, value) && value >= 0) style.Pen.Width = value;
      return true;
    case prStrokeDashoffset:
      if (TryLength(text, style, context, value)) style.Pen.DashOffset = value;
      return true;
    case prStrokeDasharray:
      ApplyDashLengths(style, text, context);
      return true;
    case prKerning:
      // The keyword clears the field, and a percentage leaves it unchanged. Any other length is
      // stored in user units: 0.1em at a font size of 20 becomes 2.
      if (IsKeyword(text, "auto")) {
        style.Kerning.reset();
      } else if (!text.ends_with('%') && TryLength(text, style, context, value)) {
        style.Kerning = value;
      }
      return true;
    case prLetterSpacing:
    case prWordSpacing:
      // A percentage is ignored here as well, although LengthOf could resolve it against the
      // viewport.
      if (!text.ends_with('%') && TryLength(text, style, context, value))
        (property == prLetterSpacing ? style.LetterSpacing : style.WordSpacing) = value;
      return true;
    default:
      (void)parent;
      return false;
  }
}

bool SVGAcceptsValue(TSVGProperty property, std::string_view text) {
  text = kiv::Trim(text);
  // "inherit" is tested first because the checks in the rows do not know it; a number check, for
  // one, would refuse it.
  return kiv::SameText(text, "inherit") || Properties[property].Accepts(text);
}

void ApplyProperty(TStyle& style, TSVGProperty property, std::string_view text, const TStyle& parent) {
  // `style` is changed in place, so what it holds beforehand, such as the values from Inherit,
  // remains wherever a reader does not write.
  Properties[property].Apply(style, kiv::Trim(text), parent);
}

std::string_view SVGInlineDeclaration(const TSVGElement& element, std::string_view name) {
  for (const std::string_view value : InlineValues(element.GetAttribute("style"), name)) {
    // Empty values are passed over, so an empty declaration does not hide another one of the same
    // name.
    if (!value.empty()) return value;
  }
  return {};
}

// The style attribute goes before the attribute called `name`. Style sheets are not consulted and
// the text is not checked, so the result can differ from the value that wins the cascade.
std::string_view SVGDeclaredValue(const TSVGElement& element, std::string_view name) {
  const std::string_view value = SVGInlineDeclaration(element, name);
  return value.empty() ? element.GetAttribute(name) : value;
}

}  // namespace kivsvg
