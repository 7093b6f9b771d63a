#pragma once

#include <utility>
#include <vector>

#include <kiv/core/stringmap.h>

#include "render/frame.h"

namespace kivsvg {

// Reads the primitives of a `filter` element into a chain whose region and bounds are set.
class TFilterReader {
 public:
  TFilterReader(TFrame& frame, const TSVGElement& filter, const TSVGLengthContext& context,
                TSVGFilterChain& chain);

  // The elements that feImage primitives refer to, each with the index of its primitive.
  std::vector<std::pair<int, const TSVGElement*>> ImageElements;

 private:
  int Index() const { return static_cast<int>(FChain.Primitives.size()); }
  TSVGRect DefaultSubregion(const TSVGFilterPrimitive& primitive) const;
  int InputOf(const TSVGElement& element, std::string_view name) const;
  double Measure(const TSVGElement& element, std::string_view name, TSVGLengthAxis axis, double origin = 0,
                 double fallback = 0) const;
  TSVGColor ColorOf(const TSVGElement& element, std::string_view name, TSVGColor fallback) const;

  TSVGFilterPrimitive ReadPrimitive(const TSVGElement& element, TSVGFilterKind kind);
  void ReadParameters(const TSVGElement& element, TSVGFilterPrimitive& primitive);
  TSVGDoubleArray LengthPairOf(const TSVGElement& element, std::string_view name) const;
  void ReadImage(const TSVGElement& element, TSVGFilterPrimitive& primitive);
  void ReadLighting(const TSVGElement& element, TSVGFilterPrimitive& primitive) const;
  void ReadLight(const TSVGElement& light, TSVGDoubleArray& numbers) const;

  TFrame& FFrame;
  TSVGLengthContext FContext;
  TSVGFilterChain& FChain;
  bool FBoxUnits;
  kiv::TTextMap<int> FResults;
};

}  // namespace kivsvg
