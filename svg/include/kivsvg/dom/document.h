#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/stringmap.h>
#include <kivsvg/dom/element.h>

namespace kivsvg {

// Owns a tree of elements, and finds them by id.
class TSVGDocument {
 public:
  TSVGDocument() = default;
  TSVGDocument(const TSVGDocument&) = delete;
  TSVGDocument& operator=(const TSVGDocument&) = delete;
  ~TSVGDocument();

  std::string BaseURI;                     // The name of the file that it was read from, if any.
  ISVGLinkHistory* LinkHistory = nullptr;  // Set by a style resolver while it has the document loaded.

  TSVGElement* Root() const { return FRoot.get(); }

  // Destroys the old tree. The new root, but not what lies below it, gets the document and has its id
  // registered.
  void SetRoot(std::unique_ptr<TSVGElement> root);

  // Makes the element the one that its id stands for, until it is destroyed or another takes that id. Does
  // nothing for one without an id or outside this document's tree.
  void RegisterID(TSVGElement& element);
  void UnregisterID(std::string_view id);

  // Makes room for that many ids, so that registering them grows nothing. For a reader of a large tree.
  void ReserveIDs(size_t count) { FIndex.reserve(count); }

  // Null if there is none. A reference may be "a", "#a" or "url(#a)"; one into another document finds
  // nothing.
  TSVGElement* ElementByID(std::string_view id) const;
  TSVGElement* ResolveReference(std::string_view reference) const;

  // The sheets that xml-stylesheet instructions name. A blank href is not added.
  void AddStyleSheetHref(std::string_view href);
  std::span<const std::string> SheetHrefs() const { return FSheetHrefs; }
  int GetSheetCount() const { return static_cast<int>(FSheetHrefs.size()); }
  const std::string& GetSheetHref(int index) const { return FSheetHrefs.at(index); }

  // The lines of TSVGElement::DumpTo for the whole tree.
  std::string DumpTree() const;

 private:
  kiv::TStringMap<TSVGElement*> FIndex;  // Before the root, whose elements leave it as they are destroyed.
  std::unique_ptr<TSVGElement> FRoot;
  std::vector<std::string> FSheetHrefs;
};

// Owns the documents that it hands out.
class ISVGDocumentResolver {
 public:
  virtual ~ISVGDocumentResolver() = default;

  // Null if there is no such document.
  virtual TSVGDocument* ResolveDocument(std::string_view reference, std::string_view baseURI) = 0;
};

class ISVGStyleSheetResolver {
 public:
  virtual ~ISVGStyleSheetResolver() = default;

  // The text of the sheet; empty if there is none.
  virtual std::string ResolveStyleSheet(std::string_view href, std::string_view baseURI) = 0;
};

class ISVGFontFileResolver {
 public:
  virtual ~ISVGFontFileResolver() = default;

  // The name of a local font file; empty if there is none.
  virtual std::string ResolveFontFile(std::string_view reference, std::string_view baseURI) = 0;
};

}  // namespace kivsvg
