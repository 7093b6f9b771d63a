// Colour stops become one linear function for each pair of neighbours, stitched together over the domain 0 to
// 1 (ISO 32000-1, section 7.10.4). The bounds must rise strictly, so a pair with equal offsets gets no
// function: that leaves the hard edge.

#include "shading.h"

#include <fmt/core.h>

#include <algorithm>

#include <kiv/core/text.h>

#include "syntax.h"

namespace kiv::pdf {
namespace {

// Beyond each end a shading goes on in the colour at that end, so a hard edge is kept this far from it.
constexpr double EndMargin = 1e-6;

// Stops from exactly 0 to exactly 1 that never fall, with the offsets as the file will have them.
std::vector<TPDFColorStop> CoverDomain(const std::vector<TPDFColorStop>& stops) {
  std::vector<TPDFColorStop> result{{0, stops.front().Color}};
  for (const TPDFColorStop& stop : stops) {
    const double lowest = std::max(result.back().Offset, &stop == &stops.front() ? 0 : EndMargin);
    const double highest = &stop == &stops.back() ? 1 : 1 - EndMargin;
    result.push_back({static_cast<float>(std::max(lowest, std::min(stop.Offset, highest))), stop.Color});
  }
  result.push_back({1, stops.back().Color});
  return result;
}

std::string ColorArray(TPDFColor color, bool grey) {
  if (grey) return Concat("[", ColorComponent(color, 0), "]");
  return Concat("[", ColorComponent(color, 16), " ", ColorComponent(color, 8), " ", ColorComponent(color, 0),
                "]");
}

std::string Function(const TPDFShading& shading) {
  const std::vector<TPDFColorStop> stops = CoverDomain(shading.Stops);
  std::vector<std::string> pieces;
  std::vector<double> bounds;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (stops[i].Offset == stops[i - 1].Offset) continue;
    if (!pieces.empty()) bounds.push_back(stops[i - 1].Offset);
    pieces.push_back(fmt::format("<< /FunctionType 2 /Domain [0 1] /N 1 /C0 {} /C1 {} >>",
                                 ColorArray(stops[i - 1].Color, shading.IsMask),
                                 ColorArray(stops[i].Color, shading.IsMask)));
  }
  if (pieces.size() == 1) return pieces.front();
  return fmt::format("<< /FunctionType 3 /Domain [0 1] /Bounds {} /Encode [{}] /Functions [\n{}] >>",
                     Array(bounds), Join(std::vector<std::string_view>(pieces.size(), "0 1"), " "),
                     Join(pieces, "\n"));
}

std::string Geometry(const TPDFShading& shading) {
  const auto [x1, y1] = shading.Start;
  const auto [x2, y2] = shading.End;
  if (shading.Kind == pskAxial) return "/ShadingType 2 /Coords " + Array({x1, y1, x2, y2});
  return "/ShadingType 3 /Coords " +
         Array({x1, y1, std::max(0.0, shading.StartRadius), x2, y2, std::max(0.0, shading.EndRadius)});
}

}  // namespace

std::string ShadingEntries(const TPDFShading& shading) {
  return fmt::format("{} /ColorSpace {} /Extend [{} {}] /Function {}", Geometry(shading),
                     shading.IsMask ? "/DeviceGray" : "/DeviceRGB", shading.ExtendStart, shading.ExtendEnd,
                     Function(shading));
}

}  // namespace kiv::pdf
