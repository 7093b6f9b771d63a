// Renders an SVG file to PNG, PDF or a trace, chosen by the extension of the output:
//
//   svg_render IN.svg OUT.png|OUT.pdf|OUT.txt [--width N] [--fonts DIR] [--files DIR]
//
// The drawing may read the files in its own folder and below it, and with --files those below DIR too ("/"
// for any file).

#include <cstdio>
#include <string>

#include <kiv/core/arithmetic.h>
#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>
#include <kiv/image/png.h>
#include <kivsvg/fonts/provider.h>
#include <kivsvg/pdf.h>
#include <kivsvg/read.h>
#include <kivsvg/render.h>
#include <kivsvg/soft.h>
#include <kivsvg/trace.h>

using namespace kivsvg;

namespace {

struct TOptions {
  std::string Input;
  std::string Output;
  // 0 means that no width was given, and the document keeps its own size.
  int Width = 0;
  std::string FontDirectory;
  std::string ReadableFolder;
};

TOptions ParseOptions(int argc, char** argv) {
  TOptions options;
  // The program's name and two paths make three, and options come in pairs, so a valid count is
  // odd. This is also what makes argv[i + 1] exist in the loop.
  bool valid = argc >= 3 && argc % 2 == 1;
  for (int i = 3; valid && i < argc; i += 2) {
    const std::string_view name = argv[i];
    if (name == "--fonts") {
      options.FontDirectory = argv[i + 1];
    } else if (name == "--files") {
      options.ReadableFolder = argv[i + 1];
    } else {
      // An unknown option, a width that is no number and one below 1 all end the loop as invalid.
      // If an option is repeated, the last one counts.
      valid = name == "--width" && kiv::TryParseInt(argv[i + 1], options.Width) && options.Width > 0;
    }
  }
  if (!valid)
    throw ESVGError(
        "Usage: svg_render IN.svg OUT.png|OUT.pdf|OUT.txt [--width N] [--fonts DIR] [--files DIR]");
  options.Input = argv[1];
  options.Output = argv[2];
  return options;
}

// Scanning the font directories takes longer than drawing an icon, so it waits for the first text.
class TFontsOnDemand : public ISVGFontProvider {
 public:
  explicit TFontsOnDemand(std::string directory) : FDirectory(std::move(directory)) {}

  ISVGFont* ResolveFont(const TSVGFontRequest& request) override { return Fonts().ResolveFont(request); }

  ISVGFont* ResolveCover(char32_t codePoint, const TSVGFontRequest& request) override {
    return Fonts().ResolveCover(codePoint, request);
  }

  bool AddFontResource(std::string_view family, int weight, TSVGFontStyle style,
                       std::string_view file) override {
    return Fonts().AddFontResource(family, weight, style, file);
  }

 private:
  // Each request comes through here, so the platform's provider is not asked for before a font is
  // needed.
  ISVGFontProvider& Fonts() {
    TSVGFreeTypeProvider* const fonts = SVGPlatformFontProvider();
    if (!fonts) throw ESVGError("FreeType cannot be started");
    fonts->Kerning = true;  // As browsers kern.
    // The exchange empties FDirectory, so the folder is added on the first request and skipped on
    // later ones.
    if (!FDirectory.empty()) fonts->AddFontPath(std::exchange(FDirectory, {}));
    return *fonts;
  }

  std::string FDirectory;
};

void Render(const TOptions& options, TSVGRenderBackend& backend) {
  const auto document = ReadSVGFile(options.Input);

  // The renderer is given only the addresses of these resolvers and of the fonts, so they are
  // declared before it and destroyed after it.
  TSVGFileImageResolver images;
  TSVGFileDocumentResolver documents;
  TSVGFileStyleSheetResolver styleSheets;
  TSVGFileFontResolver fontFiles;
  images.ReadableFolder = documents.ReadableFolder = options.ReadableFolder;
  styleSheets.ReadableFolder = fontFiles.ReadableFolder = options.ReadableFolder;
  TFontsOnDemand fonts(options.FontDirectory);

  TSVGRenderer renderer;
  renderer.Images = &images;
  renderer.Documents = &documents;
  renderer.StyleSheets = &styleSheets;
  renderer.FontFiles = &fontFiles;
  renderer.Fonts = &fonts;

  int width = 0;
  int height = 0;
  if (!renderer.DocumentSize(*document, width, height)) throw ESVGError(options.Input + " has no size");
  if (options.Width > 0) {
    // The height is worked out first, while width still holds the document's own. A drawing of 300
    // by 200 at --width 100 gets 66.7 rows, rounded up to 67, and a very flat one still gets one
    // row.
    height = kiv::Ceil(static_cast<double>(height) * options.Width / width);
    width = options.Width;
  }
  renderer.RenderToSize(*document, backend, width, height);
}

void Convert(const TOptions& options) {
  // Each branch saves only after Render has returned, so an error in reading or drawing leaves an
  // existing output file as it was. An unsupported extension is refused before the input is read.
  if (kiv::EndsWithText(options.Output, ".png")) {
    TSVGSoftBackend backend;
    Render(options, backend);
    backend.Target().SaveToFile(options.Output);
  } else if (kiv::EndsWithText(options.Output, ".pdf")) {
    TSVGPDFBackend backend;
    Render(options, backend);
    backend.SaveToFile(options.Output);
  } else if (kiv::EndsWithText(options.Output, ".txt")) {
    TSVGTraceBackend backend;
    Render(options, backend);
    backend.SaveToFile(options.Output);
  } else {
    throw ESVGError(options.Output + " ends in none of .png, .pdf and .txt");
  }
}

}  // namespace

// The handler belongs to the whole function, so errors in the options and in drawing both end as a
// message and status 1.
int main(int argc, char** argv) try {
  Convert(ParseOptions(argc, argv));
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
