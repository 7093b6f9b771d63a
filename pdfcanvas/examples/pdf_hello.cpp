// The smallest drawing.
//
//   pdf_hello OUT.pdf

#include <fmt/core.h>

#include <kiv/pdfcanvas/kivpdfcanvas.h>

// Builds a one-page document, draws on it through a canvas and writes it out last, so an exception
// in an earlier step means exit code 1 and nothing saved.
int main(int argc, char** argv) try {
  if (argc != 2) throw kiv::EError("Usage: pdf_hello OUT.pdf");
  kiv::TPDFDocument document;
  kiv::TPDFCanvas canvas(document, &document.AddPage());
  canvas.Brush().Color = kiv::ColorFromBytes(255, 200, 60);
  canvas.Ellipse({50, 50, 250, 150});
  canvas.TextOut(138, 104, "Hello");
  document.SaveToFile(argv[1]);
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
