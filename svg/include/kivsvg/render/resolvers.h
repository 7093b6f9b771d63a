// Resolvers that read the local files that a document names. A reference is an absolute path, a "file://"
// URI, or a path relative to the base URI's directory or, without one, to the base directory (or the current
// directory). A document may read only what lies in its own folder or below it, after symbolic links are
// followed, and the file is opened from that folder so that a link swapped in after the check leads nowhere;
// `ReadableFolder` opens one more folder to all documents ("/" opens every file). They never use the network,
// and serve one thread at a time.

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <kiv/core/stringmap.h>
#include <kivsvg/dom.h>

namespace kivsvg {

inline bool SVGIsAbsolutePath(std::string_view text) { return text.starts_with('/'); }

// The absolute name of the file that a base URI stands for; empty for an empty one.
std::string SVGDocumentKey(std::string_view reference);

class TSVGFileStyleSheetResolver : public ISVGStyleSheetResolver {
 public:
  explicit TSVGFileStyleSheetResolver(std::string baseDirectory = {})
      : BaseDirectory(std::move(baseDirectory)) {}

  std::string BaseDirectory;
  std::string ReadableFolder;

  // Empty for a file that cannot or may not be read.
  std::string ResolveStyleSheet(std::string_view href, std::string_view baseURI) override;

  // How many files it has opened.
  int LoadCount() const { return FLoadCount; }

 private:
  int FLoadCount = 0;
};

// It also takes data URIs. Each document is read once, and lives as long as the resolver.
class TSVGFileDocumentResolver : public ISVGDocumentResolver {
 public:
  explicit TSVGFileDocumentResolver(std::string baseDirectory = {})
      : BaseDirectory(std::move(baseDirectory)) {}

  std::string BaseDirectory;
  std::string ReadableFolder;

  // Null for a file that may not be read, or that is missing, which is looked for again next time, or
  // malformed, which is not.
  TSVGDocument* ResolveDocument(std::string_view reference, std::string_view baseURI) override;

  // How many files it has read.
  int LoadCount() const { return FLoadCount; }

 private:
  kiv::TStringMap<std::unique_ptr<TSVGDocument>> FCache;
  int FLoadCount = 0;
};

class TSVGFileFontResolver;

// Gets the URL and the base URI as they were passed in, and may set `fileName` to a local file.
using TSVGFontFileNeededEvent = std::function<void(TSVGFileFontResolver& sender, std::string_view url,
                                                   std::string_view baseURI, std::string& fileName)>;

// Tries the file that the URL names, if the document may read it (giving its name with links resolved), then
// one of that name in FontDirectory, then OnFontFileNeeded. Those two are the host's choice, and need not lie
// in a readable folder. It does not decode data URIs.
class TSVGFileFontResolver : public ISVGFontFileResolver {
 public:
  explicit TSVGFileFontResolver(std::string baseDirectory = {}) : BaseDirectory(std::move(baseDirectory)) {}

  std::string BaseDirectory;
  std::string ReadableFolder;
  std::string FontDirectory;
  TSVGFontFileNeededEvent OnFontFileNeeded;

  std::string ResolveFontFile(std::string_view url, std::string_view baseURI) override;

  // How many URLs it was asked for, other than blank ones.
  int RequestCount() const { return FRequestCount; }

 private:
  int FRequestCount = 0;
};

}  // namespace kivsvg
