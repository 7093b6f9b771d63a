/*
 * Computes styles by cascading the sheets of an element's document over the style of its parent.
 * CSSFor loads the sheets of a document when they are first asked for and keeps them until Unload.
 * Compute starts from the inherited style and applies the color first, then the font size, then
 * the rest, since later values refer to earlier ones. The document given to LoadDocument is the
 * main one: the counts, the font faces and a null document refer to it.
 */
#include <kivsvg/style/resolver.h>

#include <kiv/core/format.h>

#include "style/propertytable.h"
#include "style/sheetloader.h"
#include "types/keywords.h"

namespace kivsvg {

TSVGStyleResolver::TSVGStyleResolver() = default;

TSVGStyleResolver::~TSVGStyleResolver() { Unload(); }

void TSVGStyleResolver::SetLinkHistory(ISVGLinkHistory* history) {
  FLinkHistory = history;
  for (const auto& [document, sheets] : FSheets) {
    // The key is null for the sheets that CSSFor makes when no document is loaded.
    if (document) document->LinkHistory = history;
  }
}

void TSVGStyleResolver::LoadDocument(TSVGDocument& document) {
  Unload();
  // Goes before FDocument is set, so that the at() calls below find an entry for FDocument even
  // after a load that threw.
  CSSFor(&document);
  FDocument = &document;
}

void TSVGStyleResolver::Unload() {
  // The documents are written to here, also from the destructor, so they have to stay alive until
  // they are unloaded.
  for (const auto& [document, sheets] : FSheets) {
    if (document) document->LinkHistory = nullptr;
  }
  FDocument = nullptr;
  FSheets.clear();
  FPaintServers.clear();
  FUnnamed.clear();
  FPaintServerBytes = 0;
}

TSheetResolver& TSVGStyleResolver::CSSFor(TSVGDocument* document) {
  if (!document) document = FDocument;
  if (const auto* known = kiv::FindValue(FSheets, document)) return **known;
  auto sheets = std::make_unique<TSheetResolver>();
  if (document) {
    TSheetLoader(*document, BaseOf ? BaseOf(*document) : document->BaseURI, StyleSheetResolver)
        .LoadInto(*sheets);
    document->LinkHistory = FLinkHistory;
  }
  // The map holds the sheets by pointer: a reference handed out earlier survives the adding of
  // another document, but not Unload.
  return *(FSheets[document] = std::move(sheets));
}

int TSVGStyleResolver::SheetCount() const { return FDocument ? FSheets.at(FDocument)->SheetCount() : 0; }

int TSVGStyleResolver::FontFaceCount() const {
  return FDocument ? static_cast<int>(FSheets.at(FDocument)->FontFaces().size()) : 0;
}

const TSVGFontFaceRule& TSVGStyleResolver::GetFontFace(int index) const {
  // Without a document the count is 0, so the call throws here before at() is reached.
  if (index < 0 || index >= FontFaceCount()) throw ESVGStyle(kiv::Format(SErrFontIndexOutOfRange, index));
  return FSheets.at(FDocument)->FontFaces()[index];
}

TSVGComputedStyle TSVGStyleResolver::ComputeStyle(const TSVGElement& element,
                                                  const TSVGComputedStyle& parent) {
  return Compute(element, parent, TPaints::Bind);
}

TSVGComputedStyle TSVGStyleResolver::ComputeStyleOf(const TSVGElement& element) {
  return ComputeFromRoot(element, TPaints::Bind);
}

TSVGComputedStyle TSVGStyleResolver::Compute(const TSVGElement& element, const TSVGComputedStyle& parent,
                                             TPaints paints) {
  // A copy made for a "use" is styled by the sheets of the document that its original belongs to.
  const TSVGElement& node = element.Origin ? *element.Origin : element;
  TSheetResolver::TBlock scratch;
  TCascadedValues values = CSSFor(node.Document()).Cascade(element, node, scratch);
  // With these two gone no paint is looked up, and fill and stroke stay as inherited.
  if (paints == TPaints::Skip) values.Declared -= {prFill, prStroke};

  TSVGComputedStyle style = parent.Inherit();
  // Overflow is not inherited and starts visible; the elements that make a viewport
  // inside the drawing are hidden by default.
  static constexpr kiv::TSet<TSVGElementKind> Viewports{ekSVG, ekSymbol, ekImage, ekPattern, ekMarker};
  if (Viewports.Contains(element.Kind()) && !(FDocument && &element == FDocument->Root()))
    style.Overflow = ovHidden;
  // First the color, which currentColor in any of the others stands for.
  if (values.Declared.Contains(prColor)) ApplyProperty(style, prColor, values.Texts[prColor], parent);
  // The loop below goes in the order of the set, so whatever others depend on is applied and taken
  // out before it.
  values.Declared.Exclude(prColor);
  // Then the font, which em and ex in lengths refer to.
  if (values.Declared.Contains(prFontSize))
    ApplyProperty(style, prFontSize, values.Texts[prFontSize], parent);
  values.Declared.Exclude(prFontSize);
  for (const TSVGProperty property : values.Declared)
    ApplyDeclaration(style, property, values.Texts[property], parent, node.Document());
  return style;
}

// Lists the element and its ancestors, then works from the back, so that a parent is computed
// before its child: for a rect in a g in an svg, the svg comes first, on a default style. Nothing
// is cached, so a call costs the whole depth.
TSVGComputedStyle TSVGStyleResolver::ComputeFromRoot(const TSVGElement& element, TPaints paints) {
  std::vector<const TSVGElement*> chain;
  for (const TSVGElement* current = &element; current; current = current->Parent()) chain.push_back(current);
  TSVGComputedStyle style;
  for (; !chain.empty(); chain.pop_back()) style = Compute(*chain.back(), style, paints);
  return style;
}

void TSVGStyleResolver::ApplyDeclaration(TSVGComputedStyle& style, TSVGProperty property,
                                         std::string_view text, const TSVGComputedStyle& parent,
                                         const TSVGDocument* home) {
  // For "inherit" ApplyLengthProperty returns false too, which leaves it to ApplyProperty.
  if ((property == prFill || property == prStroke) && !IsKeyword(text, "inherit")) {
    ApplyPaint(property == prFill ? style.Fill : style.Stroke, text, style.Color, home);
  } else if (!ApplyLengthProperty(style, property, text, parent, LengthContext)) {
    ApplyProperty(style, property, text, parent);
  }
}

}  // namespace kivsvg
