/*
 * Keeps the font faces that SVG documents define, grouped by family, and answers font requests
 * from them and from an optional fallback provider. AddFontAs builds a face from a font element
 * and files it in FFamilies. ResolveFont ranks a family's faces through NearestFace and wraps the
 * chosen one in a TSVGDocumentFont of the requested size, which FFonts owns. That font asks the
 * face for glyph data and multiplies distances by FScale. A face has to be added before a request
 * can find it.
 */
#include <kivsvg/svgfont.h>

#include <algorithm>
#include <cstdlib>

#include "fonts/families.h"

namespace kivsvg {
namespace {

// How badly a face's slant (the column) serves the one that is wanted (the row).
constexpr int WrongSlant = 100000;
// NearestFace indexes this table with style values, so rows and columns must keep the numeric
// order of the style enumeration.
constexpr int SlantGaps[3][3] = {{0, WrongSlant, WrongSlant}, {WrongSlant, 0, 1000}, {WrongSlant, 2000, 0}};

// Lies between the slant gaps. At equal weight, an italic face of the right variant (2000) beats
// an oblique one of the wrong variant (10000) when oblique is wanted, but the right variant never
// makes up for WrongSlant.
constexpr int WrongVariant = 10000;

}  // namespace

// Without a font-face child the name is empty, and AddFontAs turns an empty family away.
std::string_view SVGFontFamilyOf(const TSVGElement& fontElement) {
  const TSVGElement* const fontFace = fontElement.FindChildElement("font-face");
  return fontFace ? kiv::Trim(fontFace->GetAttribute("font-family")) : "";
}

// The pointers lead into the document and are valid only while its elements exist.
std::vector<const TSVGElement*> SVGFontElementsOf(const TSVGDocument& document) {
  std::vector<const TSVGElement*> fonts;
  if (!document.Root()) return fonts;
  for (const TSVGElement& element : document.Root()->Subtree()) {
    if (element.Kind() == ekUnknown && element.TagName() == "font") fonts.push_back(&element);
  }
  return fonts;
}

uint32_t TSVGDocumentFont::GetGlyphForRun(std::span<const char32_t> codePoints, size_t index,
                                          size_t& consumed) const {
  return FFace.IndexOfRun(codePoints, index, consumed);
}

TSVGPoint TSVGDocumentFont::GetGlyphVerticalOrigin(uint32_t glyph) const {
  return TSVGPoint{-FFace.Glyph(glyph).VertOriginX, FFace.Glyph(glyph).VertOriginY} * FScale;
}

double TSVGDocumentFont::GetGlyphKerning(uint32_t left, uint32_t right) const {
  return FFace.Kerning(left, right) * FScale;
}

double TSVGDocumentFont::GetGlyphVerticalKerning(uint32_t top, uint32_t bottom) const {
  return FFace.VerticalKerning(top, bottom) * FScale;
}

bool TSVGDocumentFont::GetGlyphOutline(uint32_t glyph, TSVGPath& path) const {
  const TSVGPath& outline = FFace.Glyph(glyph).Outline;
  // Font outlines have y pointing up, hence the negative factor. The outline is added to what
  // `path` already holds, so the result reports on the glyph's own outline and not on `path`.
  path.Append(outline, TSVGMatrix::Scaling(FScale, -FScale));
  return !outline.IsEmpty();
}

void TSVGDocumentFontProvider::AddFontAs(std::string_view family, std::string_view range,
                                         const TSVGElement& fontElement) {
  if (family.empty()) return;
  auto face = std::make_unique<TSVGFontFace>(fontElement);
  if (face->GlyphCount() == 0) return;
  face->FamilyName = family;
  if (!range.empty()) face->RestrictTo(range);

  auto& faces = FFamilies[std::string(family)];
  const auto isSame = [&](const auto& other) {
    return other->Weight == face->Weight && other->Style == face->Style &&
           other->SmallCaps == face->SmallCaps;
  };
  // The first face of a given weight, style and small-caps setting stays, and later ones are
  // dropped. Faces are held by pointer, so a growing list does not move them.
  if (std::ranges::none_of(faces, isSame)) faces.push_back(std::move(face));
}

void TSVGDocumentFontProvider::AddDocument(const TSVGDocument& document) {
  for (const TSVGElement* font : SVGFontElementsOf(document)) AddFont(*font);
}

// With `strict`, only a face of the wanted slant will do, or an oblique one for italic.
const TSVGFontFace* TSVGDocumentFontProvider::NearestFace(std::string_view family,
                                                          const TSVGFontRequest& request, bool strict) const {
  const auto* const faces = kiv::FindValue(FFamilies, family);
  if (!faces) return nullptr;
  const TSVGFontFace* nearest = nullptr;
  int64_t leastScore = INT64_MAX;
  for (const auto& face : *faces) {
    const int slantGap = SlantGaps[request.Style][face->Style];
    if (strict && slantGap > SlantGaps[fnItalic][fnOblique]) continue;
    // The lowest sum wins. For an italic of weight 400, an oblique face of weight 700 scores 300 +
    // 1000 = 1300, an upright one of weight 400 scores 100000. The subtraction is done in 64 bits
    // so that extreme weights cannot overflow.
    const int64_t score = std::abs(int64_t{request.Weight} - face->Weight) + slantGap +
                          (request.Variant == face->GetVariant() ? 0 : WrongVariant);
    // On a tie the face added first stays: for weight 500, faces of 400 and 600 both score 100.
    if (score < leastScore) {
      leastScore = score;
      nearest = face.get();
    }
  }
  return nearest;
}

// Adds a new font on each call, even for the same face and size. The caller gets a borrowed
// pointer; FFonts keeps the ownership.
ISVGFont* TSVGDocumentFontProvider::CreateFont(const TSVGFontFace& face, double size) {
  return FFonts.emplace_back(std::make_unique<TSVGDocumentFont>(face, size)).get();
}

ISVGFont* TSVGDocumentFontProvider::ResolveFont(const TSVGFontRequest& request) {
  // The best face of the first listed family that has one, whatever its slant. It is used only if
  // nothing better turns up.
  const TSVGFontFace* lateChoice = nullptr;
  TSVGFontRequest single = request;
  for (const std::string_view family : FamilyNames(request.Families)) {
    if (const TSVGFontFace* face = NearestFace(family, request, true)) return CreateFont(*face, request.Size);
    if (!lateChoice) lateChoice = NearestFace(family, request, false);
    single.Families = family;
    ISVGFont* const font = FFallback ? FFallback->ResolveFont(single) : nullptr;
    // The fallback may answer with a substitute. Only a font that really bears the family's name
    // may end the search here, or later families in the list would never get their turn.
    if (font && kiv::SameText(font->GetFontName(), family)) return font;
  }
  // No family matched by name, so now a substitute for the whole list is welcome, and even that
  // goes before a document face of the wrong slant.
  if (ISVGFont* const font = FFallback ? FFallback->ResolveFont(request) : nullptr) return font;
  return lateChoice ? CreateFont(*lateChoice, request.Size) : nullptr;
}

ISVGFont* TSVGDocumentFontProvider::ResolveCover(char32_t codePoint, const TSVGFontRequest& request) {
  return FFallback ? FFallback->ResolveCover(codePoint, request) : nullptr;
}

bool TSVGDocumentFontProvider::AddFontResource(std::string_view family, int weight, TSVGFontStyle style,
                                               std::string_view fileName) {
  return FFallback && FFallback->AddFontResource(family, weight, style, fileName);
}

}  // namespace kivsvg
