#include <kivsvg/anim.h>
#include <kivsvg/pdf.h>
#include <kivsvg/read.h>
#include <kivsvg/render.h>
#include <kivsvg/soft.h>

using namespace kivsvg;

// Draws the document as its animations leave it after a second and a half. No resolvers: the input must not
// reach files. Text is drawn in the document's own fonts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<TSVGDocument> document;
  try {
    document = ReadSVGString(kiv::AsText({data, size}));
  } catch (const ESVGRead&) {
    return 0;
  }
  TSVGTimeline(*document, kiv::EncodeDateTime({2003, 1, 1})).Seek(1.5);
  TSVGRenderer renderer;
  renderer.EffortLimit = 500;
  TSVGSoftBackend soft;
  renderer.RenderToFit(*document, soft, 24, 16);
  TSVGPDFBackend pdf;
  renderer.RenderToFit(*document, pdf, 24, 16);
  return 0;
}
