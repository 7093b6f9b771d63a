// svg_to_png IN.svg OUT.png

#include <cstdio>

#include <kiv/image/png.h>
#include <kivsvg/read.h>
#include <kivsvg/render.h>
#include <kivsvg/soft.h>

int main(int argc, char** argv) try {
  if (argc != 3) throw kivsvg::ESVGError("Usage: svg_to_png IN.svg OUT.png");

  const auto document = kivsvg::ReadSVGFile(argv[1]);
  // The backend keeps the finished picture in memory. Saving comes last, so nothing is written to
  // the output if reading or drawing throws.
  kivsvg::TSVGSoftBackend backend;
  kivsvg::RenderSVGDocument(*document, backend);
  backend.Target().SaveToFile(argv[2]);
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
