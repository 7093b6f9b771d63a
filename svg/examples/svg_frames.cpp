// svg_frames IN.svg PREFIX
//
// Draws an animation as PREFIX0.png, PREFIX1.png, ...: ten frames a second, for at most five seconds.

#include <cstdio>

#include <kiv/image/png.h>
#include <kivsvg/anim.h>
#include <kivsvg/read.h>
#include <kivsvg/render.h>
#include <kivsvg/soft.h>

int main(int argc, char** argv) try {
  if (argc != 3) throw kivsvg::ESVGError("Usage: svg_frames IN.svg PREFIX");

  const auto document = kivsvg::ReadSVGFile(argv[1]);
  kivsvg::TSVGTimeline timeline(*document);
  const double seconds =
      timeline.Duration() == kivsvg::SVGIndefinite ? 5 : std::min(timeline.Duration(), 5.0);
  kivsvg::TSVGSoftBackend backend;
  for (int frame = 0; frame <= seconds * 10; ++frame) {
    timeline.Seek(frame / 10.0);
    kivsvg::RenderSVGDocument(*document, backend);
    backend.Target().SaveToFile(argv[2] + std::to_string(frame) + ".png");
  }
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
