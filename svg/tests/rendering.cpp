/*
 * Renders SVG text in one step for tests: each call parses the text, draws it into a backend of
 * its own and returns that backend's picture or trace, which can then be narrowed to chosen lines.
 */
#include "rendering.h"

namespace kivsvg::test {

std::string Svg(int width, int height, std::string_view content) {
  return kiv::Format("<svg width='%d' height='%d' overflow='visible'>%s</svg>", width, height, content);
}

kiv::TKivCustomImage Draw(std::string_view svg, TSVGRenderer&& renderer) {
  TSVGSoftBackend backend;
  // The parsed document is a temporary that lasts until Render has returned.
  renderer.Render(*ReadSVGString(svg), backend);
  return backend.Target();
}

std::string Trace(std::string_view svg, TSVGRenderer&& renderer) {
  TSVGTraceBackend backend;
  renderer.Render(*ReadSVGString(svg), backend);
  return backend.Text();
}

std::string LinesOf(std::string_view trace, std::string_view prefix) {
  std::vector<std::string_view> found;
  for (const std::string_view line : kiv::SplitLines(trace)) {
    if (kiv::Trim(line).starts_with(prefix)) found.push_back(kiv::Trim(line).substr(prefix.size()));
  }
  return kiv::Join(found, "|");
}

}  // namespace kivsvg::test
