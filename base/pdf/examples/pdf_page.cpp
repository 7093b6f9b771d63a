// Writes a page with a filled triangle and a line of text.
//
//   pdf_page OUT.pdf

#include <fmt/core.h>

#include <kiv/pdf/document.h>
#include <kiv/pdf/page.h>

int main(int argc, char** argv) try {
  if (argc != 2) throw kiv::EError("Usage: pdf_page OUT.pdf");

  kiv::TPDFDocument document;
  kiv::TPDFPage& page = document.AddPage();  // A4 in points, y upwards from the bottom.
  page.SetFillColor(0x3C78D8);
  page.MoveTo(72, 600);
  page.LineTo(272, 600);
  page.LineTo(172, 760);
  page.ClosePath();
  page.FillPath();
  page.SetFillColor(0x000000);
  page.SetFont(document.AddFont("Helvetica"), 24);
  page.WriteText(72, 560, "Hello from kiv::pdf");
  document.SaveToFile(argv[1]);
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
