// References, `use` elements and other documents.
//
// What is drawn from another document is a copy. Each of its elements still knows its origin, and so the
// document and the base URI that its references belong to. Paints are bound by the style resolver, which
// knows only the frame's document; so the url() references of a copy get its document's name.

#include <algorithm>

#include "render/frame.h"

namespace kivsvg {
namespace {

constexpr std::string_view ReferenceAttributes[] = {"fill",       "stroke", "clip-path",    "mask",
                                                    "filter",     "marker", "marker-start", "marker-mid",
                                                    "marker-end", "style"};

// The places of the "#" in each url(#id) of a text.
std::vector<size_t> LocalReferencesIn(std::string_view text) {
  std::vector<size_t> places;
  for (size_t at = 0; (at = kiv::FindText(text, "url(", at)) != text.npos;) {
    at = std::min(text.find_first_not_of(" \t", at + 4), text.size());
    if (text.substr(at).starts_with('"') || text.substr(at).starts_with('\'')) ++at;
    if (text.substr(at).starts_with('#')) places.push_back(at);
  }
  return places;
}

std::string WithPrefixAt(std::string_view text, std::span<const size_t> places, std::string_view prefix) {
  std::string result;
  size_t done = 0;
  for (const size_t place : places) {
    result.append(text.substr(done, place - done)).append(prefix);
    done = place;
  }
  return result.append(text.substr(done));
}

// Selectors go on seeing the symbol and its content where they came from. A symbol has no transform (SVG
// 1.1, section 5.5), so one written on it stays behind.
TSVGElement& SymbolAsViewport(TSVGElement& parent, const TSVGElement& symbol) {
  std::unique_ptr<TSVGElement> svg = CreateSVGElement("svg");
  for (const auto& [name, value] : symbol.Attributes()) {
    if (name != "transform") svg->SetAttribute(name, value);
  }
  for (const TSVGElement& child : symbol.ChildElements()) svg->AppendChild(child.Clone());
  TSVGElementRange source = symbol.Subtree();
  for (TSVGElement& element : svg->Subtree()) {
    element.Origin = (*source).Origin;
    ++source;
  }
  return parent.ReplaceChild(symbol, std::move(svg));
}

// A symbol is drawn as an `svg`, and either takes the size that the `use` gives.
void FitToUse(const TSVGElement& use, TSVGElement& group) {
  TSVGElement* target = group.FirstElementChild();
  if (target && target->Kind() == ekSymbol) target = &SymbolAsViewport(group, *target);
  if (!target || target->Kind() != ekSVG) return;
  for (const char* name : {"width", "height"}) {
    if (const std::string* value = use.FindAttribute(name)) target->SetAttribute(name, *value);
  }
}

}  // namespace

const TSVGDocument& TFrame::SourceDocument(const TSVGElement& element) const {
  const TSVGDocument* const document = (element.Origin ? *element.Origin : element).Document();
  return document ? *document : FDocument;
}

// A document given as a data URI has no place of its own: it takes that of the document that holds it, and
// with it the folder that it may read.
const std::string& TFrame::BaseOf(const TSVGDocument& document) const {
  if (const auto* const names = kiv::FindValue(FDocumentNames, &document)) return names->Base;
  // One that the frame did not read has not told where it lies, and so reads where the frame's own does.
  return document.BaseURI.empty() ? BaseOf(FDocument) : document.BaseURI;
}

// The resolvers keep a document to its own folder, which it must not move with xml:base; so they get the
// document's base, and the reference as xml:base places it.
std::string TFrame::PlacedReference(const TSVGElement& element, std::string_view reference) const {
  reference = kiv::Trim(reference);
  const std::string& documentBase = BaseOf(SourceDocument(element));
  const std::string base = SVGElementBase(element, documentBase);
  if (base == documentBase || SVGIsDataURI(reference)) return std::string(reference);
  return SVGJoinHref(SVGBaseDirectory(base), reference);
}

const TSVGElement* TFrame::ReferencedElement(const TSVGElement& from, std::string_view reference) {
  if (reference.empty()) return nullptr;
  if (const std::string_view path = SVGReferencePath(reference); !path.empty()) {
    const TSVGDocument* const document = ExternalDocumentOf(from, path);
    return document ? document->ElementByID(SVGReferenceFragment(reference)) : nullptr;
  }
  // A copy from another document may have inherited the reference from this one.
  const TSVGElement* const element = SourceDocument(from).ResolveReference(reference);
  return element ? element : FDocument.ResolveReference(reference);
}

const TSVGElement* TFrame::ReferencedElement(const TSVGElement& from, std::string_view reference,
                                             TSVGElementKind kind) {
  const TSVGElement* const element = ReferencedElement(from, reference);
  return element && element->Kind() == kind ? element : nullptr;
}

const TSVGDocument* TFrame::ExternalDocumentOf(const TSVGElement& element, std::string_view path) {
  return ResolveDocument(path, PlacedReference(element, path), BaseOf(SourceDocument(element)), true);
}

// Every document that the frame reads comes through here, and so does each data URI learn the place of the
// document that holds it. The same data may be held by documents in several folders: with `moves` it is
// drawn in the place of the last, else it keeps the place where it was first met.
TSVGDocument* TFrame::ResolveDocument(std::string_view path, std::string_view placed, const std::string& base,
                                      bool moves) {
  if (!FRenderer.Documents || FExternalDepth > MaxExternalDepth || !SpendOnBytes(path.size())) return nullptr;
  TSVGDocument* const document = FRenderer.Documents->ResolveDocument(placed, base);
  if (!document) return nullptr;
  if (SVGIsDataURI(path)) {
    if (moves || !FDocumentNames.contains(document)) {
      const std::string name(kiv::Trim(path));
      FDocumentNames[document] = {name, name, base};
    }
  } else if (!FDocumentNames.contains(document)) {
    const std::string& name = document->BaseURI.empty() ? std::string(kiv::Trim(path)) : document->BaseURI;
    FDocumentNames[document] = {name, SVGDocumentKey(name), document->BaseURI};
  }
  return document;
}

// Paints name other documents from the frame's own, or from copies whose references were given the name of
// the document that they came from.
TSVGDocument* TFrame::TDocumentsOfFrame::ResolveDocument(std::string_view reference,
                                                         std::string_view baseURI) {
  return FFrame.ResolveDocument(reference, reference, std::string(baseURI), false);
}

// By name, since a resolver reads the frame's own file as a new document.
bool TFrame::IsBeingDrawn(const TSVGDocument& document) {
  return std::ranges::any_of(FActiveDocuments, [&](const TSVGDocument* active) {
    return FDocumentNames[active].Key == FDocumentNames[&document].Key;
  });
}

// Makes the url() references in a copy keep to the document that it came from.
void TFrame::Import(TSVGElement& copy, const TSVGDocument& source) {
  if (&source == &FDocument) return;
  const auto* const names = kiv::FindValue(FDocumentNames, &source);
  const std::string& prefix = names ? names->Reference : source.BaseURI;
  for (TSVGElement& element : copy.Subtree()) {
    for (const std::string_view name : ReferenceAttributes) {
      const std::string_view text = element.GetAttribute(name);
      const std::vector<size_t> places = LocalReferencesIn(text);
      if (places.empty() || !SpendOnBytes(places.size() * prefix.size())) continue;
      element.SetAttribute(name, WithPrefixAt(text, places, prefix));
    }
  }
}

// Calls `action` with the group that a `use` stands for, unless there is none.
void TFrame::WithExpansion(const TSVGElement& use, const TSVGRenderState& parent,
                           const TGroupAction& action) {
  if (!SVGReferencePath(SVGHrefOf(use)).empty()) return WithExternalExpansion(use, parent, action);
  const TSVGDocument& source = SourceDocument(use);
  TSVGUseExpander expander(source);
  expander.MaxDepth = FRenderer.UseDepth;
  expander.LengthContext = ContextOf(parent);
  expander.OnExpanded = FitToUse;
  std::unique_ptr<TSVGElement> group;
  expander.Expand(use, group);
  if (!SpendOnBytes(expander.CopiedBytes()) || !group) return;
  Import(*group, source);
  action(*group);
}

// The `use` elements inside the copy are expanded as they are met.
void TFrame::WithExternalExpansion(const TSVGElement& use, const TSVGRenderState& parent,
                                   const TGroupAction& action) {
  const TOverride deeper(FExternalDepth, FExternalDepth + 1);
  if (FExternalDepth >= MaxExternalDepth) return;  // Fetching the document counts as a level too.
  const TSVGDocument* const source = ExternalDocumentOf(use, SVGReferencePath(SVGHrefOf(use)));
  if (!source || IsBeingDrawn(*source)) return;
  const std::string_view id = SVGReferenceFragment(SVGHrefOf(use));
  const TSVGElement* const target = id.empty() ? source->Root() : source->ElementByID(id);
  if (!target || !SpendOnBytes(target->MemorySize())) return;

  const std::unique_ptr<TSVGElement> group = CreateUseGroup(use, *target, ContextOf(parent));
  Import(*group->FirstElementChild(), *source);
  FitToUse(use, *group);
  const TPushed active(FActiveDocuments, source);
  action(*group);
}

}  // namespace kivsvg
