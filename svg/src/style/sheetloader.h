#pragma once

#include <string>
#include <string_view>

#include <kivsvg/dom/document.h>

#include "style/cascade.h"

namespace kivsvg {

// Gathers the style sheets of one document, with each @import replaced by the text that it names.
class TSheetLoader {
 public:
  // Without a resolver, only the style elements are read. Sheets are read relative to `baseURI`.
  TSheetLoader(const TSVGDocument& document, std::string baseURI, ISVGStyleSheetResolver* resolver)
      : FDocument(document), FBaseURI(std::move(baseURI)), FResolver(resolver) {}

  void LoadInto(TSheetResolver& sheets);

 private:
  void CollectStyleSheets(const TSVGElement& element, TSheetResolver& sheets);
  void AppendExternal(std::string_view href, int depth, std::string& result);
  void ExpandImports(std::string_view text, std::string_view directory, int depth, std::string& result);

  const TSVGDocument& FDocument;
  std::string FBaseURI;
  ISVGStyleSheetResolver* FResolver;
  size_t FRequests = 0;
  size_t FBytes = 0;
};

}  // namespace kivsvg
