#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <kivsvg/style/paintserver.h>
#include <kivsvg/style/properties.h>
#include <kivsvg/style/sheets.h>

namespace kivsvg {

class TSheetResolver;

// Computes the styles of one document at a time, for one thread. Bad style never raises.
//
// The loaded document, and any other that its styles lead to, must last until Unload. The paint servers in
// computed styles last no longer.
class TSVGStyleResolver {
 public:
  TSVGStyleResolver();
  ~TSVGStyleResolver();

  TSVGLengthContext LengthContext;  // For gradients in user space.

  // Without these, nothing outside the document is read.
  ISVGDocumentResolver* DocumentResolver = nullptr;
  ISVGStyleSheetResolver* StyleSheetResolver = nullptr;
  // The base URI that a document's style sheets are read from; without it, the document's own. A document
  // given as data has none, and takes that of the document that holds it.
  std::function<std::string(const TSVGDocument&)> BaseOf;

  // Without a history, no link is :visited.
  void SetLinkHistory(ISVGLinkHistory* history);

  // Unloads, then reads the document's style sheets as they are now.
  void LoadDocument(TSVGDocument& document);
  void Unload();

  TSVGDocument* Document() const { return FDocument; }

  // Of the loaded document. GetFontFace raises ESVGStyle for an index that is out of range.
  int SheetCount() const;
  int FontFaceCount() const;
  const TSVGFontFaceRule& GetFontFace(int index) const;

  // Selectors see an element's Origin if it has one, and come from that element's own document.
  TSVGComputedStyle ComputeStyle(const TSVGElement& element, const TSVGComputedStyle& parent);

  // The same from the root down, which costs all the ancestors each time.
  TSVGComputedStyle ComputeStyleOf(const TSVGElement& element);

  // Applies one value, unless it is invalid. `home` is the document in which the value was written: a
  // url(#id) is looked up there before the loaded document.
  void ApplyDeclaration(TSVGComputedStyle& style, TSVGProperty property, std::string_view text,
                        const TSVGComputedStyle& parent, const TSVGDocument* home = nullptr);
  void ApplyPaint(TSVGPaint& paint, std::string_view text, TSVGColor currentColor,
                  const TSVGDocument* home = nullptr);

  // The element that a reference names, in this or another document; or null. A reference to another
  // document is relative to `home`, where the value was written, or without one to the loaded document.
  const TSVGElement* PaintTargetOf(std::string_view reference, const TSVGDocument* home = nullptr);

  // The server of a gradient or pattern that has an id, made on first use; or null.
  const ISVGPaintServer* PaintServerOf(const TSVGElement* element);

  // The element to draw for a server: for a pattern with an href, a merged copy. Null for a stranger.
  const TSVGElement* ServerElementOf(const ISVGPaintServer* server) const;

  // A gradient with what it takes over through href. False if the element is no gradient.
  bool BuildGradient(const TSVGElement& element, TSVGGradient& gradient);

 private:
  // Gradients are styled without their own fill and stroke, which may well refer to that very gradient.
  enum class TPaints : bool { Skip, Bind };

  TSheetResolver& CSSFor(TSVGDocument* document);
  TSVGComputedStyle Compute(const TSVGElement& element, const TSVGComputedStyle& parent, TPaints paints);
  TSVGComputedStyle ComputeFromRoot(const TSVGElement& element, TPaints paints);
  std::string NameOf(const TSVGDocument& document);
  static bool InUserSpace(const TSVGElement& gradient);
  void ReadGradientStops(const TSVGElement& element, TSVGGradient& gradient);
  std::unique_ptr<TSVGPaintServerObject> CreateServer(const std::string& key, const TSVGElement& element);

  TSVGDocument* FDocument = nullptr;
  ISVGLinkHistory* FLinkHistory = nullptr;
  std::unordered_map<TSVGDocument*, std::unique_ptr<TSheetResolver>> FSheets;
  kiv::TStringMap<std::unique_ptr<TSVGPaintServerObject>> FPaintServers;
  size_t FPaintServerBytes = 0;
  std::unordered_map<const TSVGDocument*, size_t> FUnnamed;  // Numbers for documents without a base URI.
};

}  // namespace kivsvg
