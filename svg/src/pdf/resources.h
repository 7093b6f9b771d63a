// Paints and images as the resources of a PDF document.

#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include <kiv/core/stringmap.h>
#include <kiv/pdf/document.h>
#include <kivsvg/types.h>

namespace kivsvg {

inline kiv::TPDFMatrix PDFMatrixOf(const TSVGMatrix& m) { return {m.A, m.B, m.C, m.D, m.E, m.F}; }

// What a fill or a stroke selects. A number is -1 where there is no such resource.
struct TPDFPaint {
  int GraphicsState = -1;
  int Pattern = -1;
  kiv::TPDFColor Color = 0;  // For when there is no pattern.
};

// Adds resources for one page, and shares its shading patterns and its images among their uses.
class TPageResources {
 public:
  // `pageMatrix` maps pixels onto the page.
  TPageResources(kiv::TPDFDocument& document, const TSVGMatrix& pageMatrix,
                 const kiv::TPDFDimensions& pageBox)
      : FDocument(document), FPageMatrix(pageMatrix), FPageBox(pageBox) {}

  // The paint for a path, which `matrix` maps to pixels. Nothing for a gradient that has no extent there.
  std::optional<TPDFPaint> PaintState(const TSVGPaint& paint, const TSVGPath& path, const TSVGMatrix& matrix,
                                      bool stroke, double opacity);

  // -1 for an image without pixels.
  int ImageNumber(const ISVGImageSource& image);

 private:
  int PatternFor(const TSVGGradient& gradient, const TSVGMatrix& toPage, bool alpha, const std::string& key);
  int AlphaMaskFor(const TSVGGradient& gradient, const TSVGMatrix& toPage, const std::string& key);

  kiv::TPDFDocument& FDocument;
  TSVGMatrix FPageMatrix;
  kiv::TPDFDimensions FPageBox;
  kiv::TStringMap<int> FPatternCache;
  std::unordered_map<const ISVGImageSource*, int> FImageNumbers;
};

}  // namespace kivsvg
