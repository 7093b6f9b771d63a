#include <kivsvg/anim.h>
#include <kivsvg/read.h>
#include <kivsvg/style.h>

using namespace kivsvg;

// What svg_render_fuzzer does not reach: the timeline's changes, far and repeated seeks, and the style of
// elements that are never drawn.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<TSVGDocument> document;
  try {
    document = ReadSVGString(kiv::AsText({data, size}));
  } catch (const ESVGRead&) {
    return 0;
  }
  TSVGTimeline timeline(*document, kiv::EncodeDateTime({2003, 1, 1}));
  timeline.ChangeTimes();
  for (const double time : {1e18, 0.0, 2.5}) timeline.Seek(time);

  TSVGStyleResolver styles;
  styles.LoadDocument(*document);
  TSVGView view;
  for (const TSVGElement& element : document->Root()->Subtree()) {
    styles.ComputeStyle(element, {});
    SVGViewOfFragment(*document, SVGHrefOf(element), view);
  }
  timeline.Reset();
  return 0;
}
