// A PDF file as qpdf and the Poppler tools see it. Link to kiv_pdf_test_support.

#pragma once

#include <string>
#include <string_view>

#include <kiv/core/stream.h>
#include <kiv/image/png.h>
#include <kiv/pdf/document.h>
#include <kiv/test/process.h>

namespace kiv::test {

// Everything here raises EError if a tool fails or so much as warns.
class TSavedPDF {
 public:
  // Saves the document and has qpdf check it.
  explicit TSavedPDF(const TPDFDocument& document) {
    document.SaveToFile(FPath);
    Run({"qpdf", "--check", FPath});
  }

  // A page, counted from 1, on white. At scale 1 a point is a pixel.
  TKivMemoryImage Raster(int page = 1, int scale = 1) const {
    const std::string png = Run({"pdftoppm", "-png", "-singlefile", "-f", std::to_string(page), "-r",
                                 std::to_string(72 * scale), FPath});
    TViewStream stream(png);
    TKivMemoryImage image;
    image.LoadFromStream(stream);
    return image;
  }

  std::string Text() const { return Run({"pdftotext", "-enc", "UTF-8", FPath, "-"}); }
  std::string Fonts() const { return Run({"pdffonts", FPath}); }
  std::string Information() const { return Run({"pdfinfo", "-enc", "UTF-8", FPath}); }

 private:
  static std::string Run(const TCommand& command) {
    const TRunResult result = RunProgram(command);
    if (result.ExitCode != 0 || !result.Errors.empty()) throw EError(command[0] + ": " + result.Errors);
    return result.Output;
  }

  TTempFolder FFolder;
  std::string FPath = FFolder.PathOf("document.pdf");
};

}  // namespace kiv::test
