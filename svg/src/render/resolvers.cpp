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
  const std::string path = ReadablePathOf(href, baseURI, BaseDirectory, ReadableFolder);
  if (path.empty() || !kiv::IsRegularFile(path)) return {};
  ++FLoadCount;
  return ReadReadableFile(path, baseURI, BaseDirectory, ReadableFolder, MaxImportBytes).value_or("");
}

TSVGDocument* TSVGFileDocumentResolver::ResolveDocument(std::string_view reference,
                                                        std::string_view baseURI) {
  reference = kiv::Trim(reference);
  const bool isData = SVGIsDataURI(reference);
  const std::string path = isData ? "" : ReadablePathOf(reference, baseURI, BaseDirectory, ReadableFolder);
  if (!isData && path.empty()) return nullptr;
  if (const auto* known = kiv::FindValue(FCache, isData ? reference : path)) return known->get();
  if (isData) return FCache.emplace(reference, ReadSVGDataURI(reference)).first->second.get();
  if (!kiv::IsRegularFile(path)) return nullptr;

  ++FLoadCount;
  std::unique_ptr<TSVGDocument>& document = FCache[path];
  try {
    if (const auto content =
            ReadReadableFile(path, baseURI, BaseDirectory, ReadableFolder, MaxDocumentBytes)) {
      document = ReadSVGString(*content);
      document->BaseURI = path;
    }
  } catch (const kiv::EError&) {
    return nullptr;
  }
  return document.get();
}

std::string TSVGFileFontResolver::ResolveFontFile(std::string_view url, std::string_view baseURI) {
  if (kiv::Trim(url).empty()) return {};
  ++FRequestCount;
  std::string path = ReadablePathOf(url, baseURI, BaseDirectory, ReadableFolder);
  if (!path.empty()) path = ResolvedReadablePath(path, baseURI, BaseDirectory, ReadableFolder);
  if ((path.empty() || !kiv::IsRegularFile(path)) && !FontDirectory.empty()) {
    path = kiv::JoinPath(FontDirectory, kiv::ExtractFileName(kiv::Trim(url)));
  }
  if ((path.empty() || !kiv::IsRegularFile(path)) && OnFontFileNeeded) {
    path.clear();
    OnFontFileNeeded(*this, url, baseURI, path);
  }
  return kiv::IsRegularFile(path) ? path : "";
}

}  // namespace kivsvg
