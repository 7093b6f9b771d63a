/*
 * Finds the style sheets, documents and font files that a document refers to. Each resolver looks
 * a reference up against the base URI, its BaseDirectory and its ReadableFolder, and answers with
 * null or an empty string when it has nothing to give. Documents go through FCache, while a style
 * sheet is read at each call.
 */
#include <kivsvg/render/resolvers.h>

#include <kiv/core/files.h>
#include <kivsvg/limits.h>
#include <kivsvg/read.h>

#include "localfiles.h"

namespace kivsvg {

std::string SVGDocumentKey(std::string_view reference) {
  return kiv::Trim(reference).empty() ? "" : ExpandFileName(LocalPathOf(reference, {}, {}));
}

std::string TSVGFileStyleSheetResolver::ResolveStyleSheet(std::string_view href, std::string_view baseURI) {
  const TReadableFile file(href, {baseURI, BaseDirectory, ReadableFolder});
  if (!file) return {};
  TReadableFile::TContent content = file.Read(MaxImportBytes);
  // Opened and Bytes are separate answers: a file that opened without giving bytes still counts as
  // a load, and the result is then empty.
  if (content.Opened) ++FLoadCount;
  return std::move(content.Bytes).value_or("");
}

// A data URI must hold SVG; a file is taken for SVG whatever its name.
TSVGDocument* TSVGFileDocumentResolver::ResolveDocument(std::string_view reference,
                                                        std::string_view baseURI) {
  const TReferencedContent content(reference, {baseURI, BaseDirectory, ReadableFolder});
  if (content.IsData() && !SVGDataURIHoldsSVG(content.Key())) return nullptr;
  return CachedContent(FCache, content, MaxDocumentBytes, FLoadCount, [&](std::string_view text) {
    std::unique_ptr<TSVGDocument> document = ReadSVGString(text);
    // Only a file has a path from which the document's own relative references can start.
    if (!content.IsData()) document->BaseURI = content.Path();
    return document;
  });
}

std::string TSVGFileFontResolver::ResolveFontFile(std::string_view url, std::string_view baseURI) {
  if (kiv::Trim(url).empty()) return {};
  ++FRequestCount;
  std::string path = TReadableFile(url, {baseURI, BaseDirectory, ReadableFolder}).OpenableRealName();
  if (path.empty() && !FontDirectory.empty()) {
    path = kiv::JoinPath(FontDirectory, kiv::ExtractFileName(kiv::Trim(url)));
  }
  // The handler is asked last, when neither place gave a regular file. Its path starts empty, so a
  // handler that sets nothing leaves no font, and its answer must pass the same test below.
  if ((path.empty() || !kiv::IsRegularFile(path)) && OnFontFileNeeded) {
    path.clear();
    OnFontFileNeeded(*this, url, baseURI, path);
  }
  return kiv::IsRegularFile(path) ? path : "";
}

}  // namespace kivsvg
