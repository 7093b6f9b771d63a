#pragma once

#include <array>
#include <string>
#include <vector>

#include <kiv/pdf/document.h>

#include "objectwriter.h"

namespace kiv {

// One saving of a document. Resources get their object numbers first, so that they can refer to each other.
class TPDFDocumentWriter {
 public:
  TPDFDocumentWriter(const TPDFDocument& document, TStream& stream);

  void Write();

 private:
  void WriteResource(TPDFResourceKind kind, int number);
  void WriteImage(int object, const TPDFImage& image);
  void WriteForm(int object, const TPDFForm& form);
  std::string AddPageTree();
  std::vector<const TPDFPage*> OrderedPages() const;

  std::string GraphicsStateEntries(const TPDFGraphicsState& state) const;
  std::string PatternEntries(const TPDFShadingPattern& pattern) const;
  std::string ResourceDictionary(const TPDFContent& content) const;
  std::string ReferenceTo(TPDFResourceKind kind, int number) const;

  const TPDFDocument& FDocument;
  pdf::TObjectWriter FWriter;
  std::array<int, prkForm + 1> FFirstObjects{};
};

}  // namespace kiv
