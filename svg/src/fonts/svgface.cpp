/*
 * Reads an SVG font element into glyphs, lookup tables and kerning rules, then answers queries on
 * them by glyph number. Numbers start at 1 in document order; 0 means no glyph, and the number
 * after the last glyph stands for the missing glyph if the font has one. Descriptors are read
 * first, then the children fill the tables. Text is matched by single code point or by the longest
 * ligature, and kerning is worked out per pair when first asked for.
 */
#include <kivsvg/svgfont.h>

#include <algorithm>

#include <kiv/core/arithmetic.h>
#include <kiv/core/numbertext.h>
#include <kivsvg/path.h>

#include "attributes.h"

namespace kivsvg {
namespace {

std::u32string CodePointsOf(std::string_view text) {
  std::u32string codePoints;
  for (size_t index = 1; index <= text.size();) codePoints += SVGNextCodePoint(text, index);
  return codePoints;
}

// Each "?" stands for the digit `wildcard`.
bool TryParseCode(std::string_view digits, char wildcard, char32_t& code) {
  std::string text(digits);
  std::ranges::replace(text, '?', wildcard);
  uint32_t value = 0;
  // The digit check comes first, so a sign, a blank or a second dash is refused whatever the
  // number parser would accept.
  if (!std::ranges::all_of(text, kiv::IsAsciiHexDigit) || !kiv::TryParseInt(text, value, 16)) return false;
  code = value;
  return true;
}

bool ParseCodeItem(std::string_view item, char32_t& low, char32_t& high) {
  if (!kiv::StartsWithText(item, "U+")) return false;
  item.remove_prefix(2);
  const size_t dash = item.find('-');
  return TryParseCode(item.substr(0, dash), '0', low) &&
         TryParseCode(dash == item.npos ? item : item.substr(dash + 1), 'F', high);
}

std::vector<std::string> NamesOf(std::string_view list) {
  std::vector<std::string> names;
  for (const std::string_view item : kiv::Split(list, ',')) {
    if (!kiv::Trim(item).empty()) names.emplace_back(kiv::Trim(item));
  }
  return names;
}

// Only the first word counts.
int WeightOf(std::string_view text) {
  text = kiv::Trim(text);
  // The byte is taken as unsigned; as a signed char, the bytes of non-ASCII text would be negative
  // and count as blanks.
  const std::string_view word(text.begin(), std::ranges::find_if(text, [](uint8_t c) { return c <= ' '; }));
  if (kiv::SameText(word, "bold")) return 700;
  const int weight = kiv::ParseIntOr(word, 0);
  // Words other than "bold" parse as 0 and end up at 400, as do numbers out of range: "600 700"
  // gives 600, but "1200" gives 400.
  return weight >= 1 && weight <= 1000 ? weight : 400;
}

}  // namespace

TSVGCodeList::TSVGCodeList(std::string_view list) {
  for (const std::string& item : NamesOf(list)) {
    char32_t low = 0;
    char32_t high = 0;
    if (ParseCodeItem(item, low, high)) {
      FRanges.emplace_back(low, high);
    } else if (const std::u32string codePoints = CodePointsOf(item); codePoints.size() == 1) {
      // An item is either a U+ range or one literal character; longer text and malformed ranges
      // are dropped. A literal comma cannot appear, since it separates the items.
      FRanges.emplace_back(codePoints[0], codePoints[0]);
    }
  }
}

bool TSVGCodeList::Contains(char32_t codePoint) const {
  return std::ranges::any_of(
      FRanges, [=](const auto& range) { return codePoint >= range.first && codePoint <= range.second; });
}

TSVGFontFace::TSVGFontFace(const TSVGElement& fontElement) : FamilyName(SVGFontFamilyOf(fontElement)) {
  // This comes before the loop wherever the element stands among the children, because glyphs take
  // their default origin and vertical advance from the ascent and the em size.
  if (const TSVGElement* fontFace = fontElement.FindChildElement("font-face")) ReadDescriptors(*fontFace);
  for (const TSVGElement& child : fontElement.ChildElements()) {
    if (child.TagName() == "glyph") {
      AddGlyph(child, fontElement);
    } else if (child.TagName() == "missing-glyph") {
      FMissingGlyph = ReadGlyph(child, fontElement);
      FHasMissingGlyph = true;
    } else if (child.TagName() == "hkern") {
      AddKernRule(FHorizontalKerning, child);
    } else if (child.TagName() == "vkern") {
      AddKernRule(FVerticalKerning, child);
    }
  }
}

void TSVGFontFace::ReadDescriptors(const TSVGElement& fontFace) {
  // The em size is set before the ascent and descent, whose defaults are shares of it: 1000 units
  // give 800 and 200.
  if (const int units = kiv::Round(SVGNumberOf(fontFace, "units-per-em")); units >= 1) UnitsPerEm = units;
  RestrictTo(fontFace.GetAttribute("unicode-range"));
  Weight = WeightOf(fontFace.GetAttribute("font-weight"));
  TryKeyword(fontFace.GetAttribute("font-style"), SVGFontStyleNames, Style);
  SmallCaps = AttributeIs(fontFace, "font-variant", "small-caps");
  Ascent = SVGNumberOf(fontFace, "ascent", 0.8 * UnitsPerEm);
  // The attribute is negative below the baseline while the field is a depth, so -250 is stored as
  // 250 and a positive value as 0.
  Descent = std::max(0.0, -SVGNumberOf(fontFace, "descent", -0.2 * UnitsPerEm));
  UnderlinePosition = -SVGNumberOf(fontFace, "underline-position");
  UnderlineThickness = SVGNumberOf(fontFace, "underline-thickness");
}

// What a glyph does not say, its font may.
TSVGFontGlyph TSVGFontFace::ReadGlyph(const TSVGElement& element, const TSVGElement& font) const {
  const auto number = [&](std::string_view name, double fallback) {
    return SVGNumberOf(element, name, font.HasAttribute(name) ? SVGNumberOf(font, name) : fallback);
  };
  // A negative value marks a font that states no vertical advance; the em size then takes its
  // place.
  const double fontAdvanceY = SVGNumberOf(font, "vert-adv-y", -1);
  TSVGFontGlyph glyph;
  glyph.HorizAdvX = number("horiz-adv-x", 0);
  glyph.VertAdvY = SVGNumberOf(element, "vert-adv-y", fontAdvanceY < 0 ? UnitsPerEm : fontAdvanceY);
  glyph.VertOriginX = number("vert-origin-x", glyph.HorizAdvX / 2);
  glyph.VertOriginY = number("vert-origin-y", Ascent);
  // Whatever was read of a bad path is discarded, and the glyph stays as a blank with its advance.
  if (!TSVGPathHelper::TryParse(glyph.Outline, element.GetAttribute("d"))) glyph.Outline.Clear();
  return glyph;
}

void TSVGFontFace::AddGlyph(const TSVGElement& element, const TSVGElement& font) {
  const std::string_view unicode = element.GetAttribute("unicode");
  const std::string_view glyphName = element.GetAttribute("glyph-name");
  // Without text, name or ID no lookup could reach the glyph, so it gets no number.
  if (unicode.empty() && glyphName.empty() && element.GetID().empty()) return;

  TSVGFontGlyph& glyph = FGlyphs.emplace_back(ReadGlyph(element, font));
  glyph.Unicode = CodePointsOf(unicode);
  glyph.GlyphName = glyphName;
  // The glyph is already in the list, so the count is its own number. Inserting does not replace
  // an existing key: the first glyph for a character or name wins.
  if (glyph.Unicode.size() == 1) FByCodePoint.emplace(glyph.CodePoint(), GlyphCount());
  if (glyph.Unicode.size() > 1) FLigatures[glyph.CodePoint()].push_back(GlyphCount());
  for (const std::string_view name : {element.GetID(), glyphName}) {
    if (!name.empty()) FByName.emplace(name, GlyphCount());
  }
}

// A rule stays a rule: as pairs, it could name every glyph with every other.
void TSVGFontFace::AddKernRule(TKernTable& table, const TSVGElement& element) {
  const auto side = [&](std::string_view codes, std::string_view names) {
    return TKernSide{TSVGCodeList(element.GetAttribute(codes)), NamesOf(element.GetAttribute(names))};
  };
  if (const double amount = SVGNumberOf(element, "k"); amount != 0) {
    table.Rules.push_back({side("u1", "g1"), side("u2", "g2"), amount});
  }
}

void TSVGFontFace::RestrictTo(std::string_view range) {
  // Blank text leaves no list at all instead of an empty one, because an empty list contains no
  // code point.
  FRange.reset();
  if (!kiv::Trim(range).empty()) FRange.emplace(range);
}

const TSVGFontGlyph& TSVGFontFace::Glyph(uint32_t number) const {
  // Any number outside the list, 0 included, yields the missing glyph, so the index stays in
  // bounds.
  return number >= 1 && number <= GlyphCount() ? FGlyphs[number - 1] : FMissingGlyph;
}

uint32_t TSVGFontFace::IndexOf(char32_t codePoint) const {
  if (!Allows(codePoint)) return 0;
  if (const uint32_t* number = kiv::FindValue(FByCodePoint, codePoint)) return *number;
  // With three glyphs, an unmapped character gives 4 if there is a missing glyph. A character
  // outside the font's range gives 0 even then.
  return FHasMissingGlyph ? GlyphCount() + 1 : 0;
}

uint32_t TSVGFontFace::IndexOfRun(std::span<const char32_t> codePoints, size_t index,
                                  size_t& consumed) const {
  consumed = 1;
  if (index >= codePoints.size() || !Allows(codePoints[index])) return 0;
  const std::u32string_view rest(&codePoints[index], codePoints.size() - index);
  uint32_t best = IndexOf(rest[0]);
  if (const auto* candidates = kiv::FindValue(FLigatures, rest[0])) {
    for (const uint32_t number : *candidates) {
      const std::u32string& unicode = Glyph(number).Unicode;
      // A candidate must be longer than the best match so far, so order does not matter between
      // lengths and the earlier glyph wins a tie. For the run "ffi", "ff" raises the count to 2
      // and "ffi" to 3; with no match, the single glyph stands.
      if (unicode.size() <= consumed || !rest.starts_with(unicode)) continue;
      best = number;
      consumed = unicode.size();
    }
  }
  return best;
}

uint32_t TSVGFontFace::IndexOfName(std::string_view name) const {
  const uint32_t* const number = kiv::FindValue(FByName, name);
  return number ? *number : 0;
}

bool TSVGFontFace::TKernSide::Holds(const TSVGFontGlyph& glyph) const {
  return Codes.Contains(glyph.CodePoint()) || std::ranges::find(Names, glyph.GlyphName) != Names.end();
}

double TSVGFontFace::KerningBy(const TKernTable& table, uint32_t first, uint32_t second) const {
  // The missing glyph, numbered one past the last, is not kerned either.
  if (table.Rules.empty() || std::min(first, second) == 0 || std::max(first, second) > GlyphCount()) return 0;
  // The key holds the first number in its upper half, so (1, 2) and (2, 1) stay distinct. A new
  // answer starts at 0, which also records pairs that no rule covers. Otherwise the first matching
  // rule decides, so rules must not change once answers are stored.
  const auto [answer, isNew] = table.Answers.try_emplace(uint64_t{first} << 32 | second);
  if (isNew) {
    const auto rule = std::ranges::find_if(table.Rules, [&](const TKernRule& candidate) {
      return candidate.First.Holds(Glyph(first)) && candidate.Second.Holds(Glyph(second));
    });
    if (rule != table.Rules.end()) answer->second = rule->Amount;
  }
  return answer->second;
}

}  // namespace kivsvg
