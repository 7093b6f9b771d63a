/*
 * Gathers the CSS text of a document and hands it on sheet by sheet: the linked sheets first, then
 * the style elements in document order. ExpandImports and AppendExternal call each other to put
 * imported text where its @import stood. Their counters of requests and bytes run over the whole
 * life of the loader, not over one sheet.
 */
#include "style/sheetloader.h"

#include <kiv/core/text.h>
#include <kiv/core/unicode.h>
#include <kivsvg/dom/references.h>
#include <kivsvg/limits.h>

#include "css/tokenizer.h"

namespace kivsvg {

size_t SVGFindImport(std::string_view text, size_t start) {
  for (size_t at = start - 1; (at = text.find_first_of("/@", at)) != text.npos; ++at) {
    if (kiv::StartsWithText(text.substr(at), "@import")) return at + 1;
    if (text.substr(at).starts_with("/*")) at = std::min(text.find("*/", at + 2), text.size()) + 1;
  }
  return 0;
}

std::string_view SVGImportHref(std::string_view rule) {
  const size_t url = kiv::FindText(rule, "url(");
  // Points at the opening "(" or quote itself, since that character decides which one closes the
  // address.
  const size_t open = url != rule.npos ? url + 3 : rule.find_first_of("\"'");
  if (open == rule.npos) return {};
  const size_t close = rule.find(rule[open] == '(' ? ')' : rule[open], open + 1);
  return close == rule.npos ? std::string_view()
                            : kiv::Trim(SVGUnquoted(rule.substr(open + 1, close - open - 1)));
}

void TSheetLoader::LoadInto(TSheetResolver& sheets) {
  for (const std::string& href : FDocument.SheetHrefs()) {
    std::string text;
    if (FResolver) AppendExternal(href, 0, text);
    sheets.AddSheet(text);
  }
  if (FDocument.Root()) CollectStyleSheets(*FDocument.Root(), sheets);
}

void TSheetLoader::CollectStyleSheets(const TSVGElement& element, TSheetResolver& sheets) {
  if (element.Kind() != ekStyle) {
    for (const TSVGElement& child : element.ChildElements()) CollectStyleSheets(child, sheets);
    return;
  }
  // A sheet in another language than CSS is not ours to read.
  const std::string_view type = kiv::Trim(element.GetAttribute("type"));
  if (!type.empty() && !kiv::SameText(type, "text/css")) return;
  std::string text;
  ExpandImports(element.TextContent(), "", 0, text);
  sheets.AddSheet(text);
}

void TSheetLoader::AppendExternal(std::string_view href, int depth, std::string& result) {
  // Together with the depth, these limits end a sheet that imports itself.
  if (href.empty() || ++FRequests > MaxImports || FBytes > MaxImportBytes) return;
  const std::string text = FResolver->ResolveStyleSheet(href, FBaseURI);
  // Added before the check: a text that goes over the limit is dropped whole, and later requests
  // are refused as well.
  FBytes += text.size();
  if (FBytes <= MaxImportBytes)
    ExpandImports(kiv::WithoutUtf8Bom(text), SVGBaseDirectory(href), depth, result);
}

void TSheetLoader::ExpandImports(std::string_view text, std::string_view directory, int depth,
                                 std::string& result) {
  for (size_t found = 0; FResolver && depth < MaxImportDepth && (found = SVGFindImport(text, 1)) != 0;) {
    const size_t start = found - 1;
    // A ";" within the URL does not end the rule.
    const std::string_view rule = css::TTokenizer(text.substr(start)).TakeUntil(";");
    const size_t end = start + rule.size();
    // No ";" follows, so the rule is unfinished and stays in the text that is appended below.
    if (end == text.size()) break;
    result += text.substr(0, start);
    AppendExternal(SVGJoinHref(directory, SVGImportHref(rule)), depth + 1, result);
    // The search starts at 1 again because the part already handled is cut off.
    text.remove_prefix(end + 1);
  }
  result += text;
}

}  // namespace kivsvg
