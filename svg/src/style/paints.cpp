// From the text of a paint to its server.

#include <kivsvg/style/resolver.h>

#include <kiv/core/format.h>
#include <kivsvg/dom/references.h>
#include <kivsvg/limits.h>
#include <kivsvg/style/use.h>

#include "types/keywords.h"

namespace kivsvg {
namespace {

bool TryParsePlainPaint(TSVGPaint& paint, std::string_view text, TSVGColor color) {
  const bool none = IsKeyword(text, "none");
  if (!none && !IsKeyword(text, "currentColor") && !color.TryParse(text)) return false;
  paint = none ? TSVGPaint::None() : TSVGPaint::CreateColor(color);
  return true;
}

// Up to and including the first ")".
std::string_view ReferenceIn(std::string_view paint) { return paint.substr(0, paint.find(')') + 1); }

// A copy out of another document keeps that document's style sheets and ids.
std::unique_ptr<TSVGElement> CopyFor(const TSVGDocument* document, const TSVGElement& element) {
  std::unique_ptr<TSVGElement> copy = element.Clone();
  if (element.Document() != document) LinkToOrigin(*copy, element);
  return copy;
}

void TakeFromPattern(TSVGElement& target, const TSVGElement& source, const TSVGDocument* document) {
  for (const auto& [name, value] : source.Attributes()) {
    if (name != "id" && name != "href" && !target.HasAttribute(name)) target.SetAttribute(name, value);
  }
  if (target.FirstElementChild() || !source.FirstElementChild()) return;
  for (const TSVGElement& child : source.ChildElements()) target.AppendChild(CopyFor(document, child));
}

// A copy that has taken over what it lacks from the patterns that its href leads to; null if there are none.
std::unique_ptr<TSVGElement> MergedPattern(const TSVGElement& pattern, const TSVGDocument* document) {
  std::unique_ptr<TSVGElement> merged;
  const TSVGElement* source = &pattern;
  for (int step = 0; step < MaxHrefSteps; ++step) {
    source = SVGHrefTarget(*source);
    if (!source || source == &pattern || source->Kind() != ekPattern) break;
    if (!merged) merged = CopyFor(document, pattern);
    TakeFromPattern(*merged, *source, document);
  }
  return merged;
}

}  // namespace

bool TSVGPaintStyleHelper::TryParse(TSVGPaint& paint, std::string_view text, TSVGColor currentColor,
                                    const TSVGDocument* document) {
  if (!kiv::StartsWithText(kiv::TrimLeft(text), "url(")) return TryParsePlainPaint(paint, text, currentColor);
  if (!document) return false;

  const std::string_view reference = ReferenceIn(text);
  TSVGPaint parsed = TSVGPaint::CreateServer(nullptr);
  if (TSVGPaint fallback; TryParsePlainPaint(fallback, text.substr(reference.size()), currentColor)) {
    parsed.Fallback = fallback.Kind == spNone ? pfNone : pfColor;
    parsed.Color = fallback.Color;
  }
  // A reference that leads nowhere paints nothing, unless a fallback is given.
  const bool found = !SVGReferencePath(reference).empty() || document->ResolveReference(reference);
  paint = found ? parsed : parsed.Fallback == pfAbsent ? TSVGPaint::None() : parsed.Resolved();
  return true;
}

void TSVGStyleResolver::ApplyPaint(TSVGPaint& paint, std::string_view text, TSVGColor currentColor,
                                   const TSVGDocument* home) {
  const std::string_view reference = ReferenceIn(text);
  const TSVGElement* const atHome = home && home != FDocument ? home->ResolveReference(reference) : nullptr;
  TSVGPaint parsed;
  if (!TSVGPaintStyleHelper::TryParse(parsed, text, currentColor, atHome ? home : FDocument)) return;
  if (parsed.Kind == spServer)
    parsed.Server = PaintServerOf(atHome ? atHome : PaintTargetOf(reference, home));
  if (parsed.Kind == spServer && !parsed.Server)
    parsed = parsed.Fallback == pfAbsent ? TSVGPaint::None() : parsed.Resolved();
  paint = parsed;
}

// A document named by a value written in another document lies where that one says, not where the loaded
// one does.
const TSVGElement* TSVGStyleResolver::PaintTargetOf(std::string_view reference, const TSVGDocument* home) {
  if (!FDocument) return nullptr;
  const std::string_view path = SVGReferencePath(reference);
  if (path.empty()) return FDocument->ResolveReference(reference);
  if (!DocumentResolver) return nullptr;
  const TSVGDocument& writer = home ? *home : *FDocument;
  const TSVGDocument* other =
      DocumentResolver->ResolveDocument(path, BaseOf ? BaseOf(writer) : writer.BaseURI);
  return other ? other->ElementByID(SVGReferenceFragment(reference)) : nullptr;
}

// Documents from data URIs have no base URI, and must not share their servers.
std::string TSVGStyleResolver::NameOf(const TSVGDocument& document) {
  if (!document.BaseURI.empty()) return document.BaseURI;
  return "data:" + std::to_string(FUnnamed.emplace(&document, FUnnamed.size()).first->second);
}

const ISVGPaintServer* TSVGStyleResolver::PaintServerOf(const TSVGElement* element) {
  if (!element || !FDocument || element->GetID().empty()) return nullptr;
  const TSVGDocument* home = element->Document();
  const std::string key = home && home != FDocument ? kiv::Concat(NameOf(*home), "#", element->GetID())
                                                    : std::string(element->GetID());
  // A gradient in user space measures its percentages in the viewport of the element that it paints (SVG 1.1,
  // section 13.2.2), so it is made once for each viewport.
  const std::string place =
      InUserSpace(*element) ? kiv::Format("\n%.17g %.17g %.17g %.17g %.17g", LengthContext.Viewport.Width(),
                                          LengthContext.Viewport.Height(), LengthContext.FontSize,
                                          LengthContext.XHeight, LengthContext.DPI)
                            : std::string();
  if (const auto* known = kiv::FindValue(FPaintServers, key + place)) return known->get();

  auto server = FPaintServerBytes <= MaxPaintServerBytes ? CreateServer(key, *element) : nullptr;
  return server ? (FPaintServers[key + place] = std::move(server)).get() : nullptr;
}

std::unique_ptr<TSVGPaintServerObject> TSVGStyleResolver::CreateServer(const std::string& key,
                                                                       const TSVGElement& element) {
  if (element.Kind() == ekPattern) {
    std::unique_ptr<TSVGElement> copy = MergedPattern(element, FDocument);
    if (!copy && element.Document() != FDocument) copy = CopyFor(FDocument, element);
    if (copy) {
      copy->AdoptInto(FDocument);
      FPaintServerBytes += copy->MemorySize();
    }
    return std::make_unique<TSVGPatternServer>(key, element, std::move(copy));
  }
  TSVGGradient gradient;
  if (!BuildGradient(element, gradient)) return nullptr;
  FPaintServerBytes += gradient.Stops.size() * sizeof(TSVGGradientStop);
  return std::make_unique<TSVGGradientServer>(key, element, std::move(gradient));
}

const TSVGElement* TSVGStyleResolver::ServerElementOf(const ISVGPaintServer* server) const {
  const auto* known = server ? kiv::FindValue(FPaintServers, server->GetPaintServerID()) : nullptr;
  return known && known->get() == server ? &(*known)->Element() : nullptr;
}

}  // namespace kivsvg
