// Writes a page of filled and outlined rectangles and ellipses, and lines, into memory.

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>

#include <numbers>
#include <random>

#include <kiv/pdfcanvas/kivpdfcanvas.h>
#include <kiv/test/bench.h>

namespace kiv {
namespace {

enum TKind : uint8_t { kRectangle, kEllipse, kLine };

struct TShape {
  TKind Kind;
  TRect Box;
  TKivColor Color;
};

std::vector<TShape> MakeShapes() {
  // The default seed is the same each time, so both writers are measured on equal shapes.
  std::mt19937 random;
  const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
  std::vector<TShape> shapes;
  for (int i = 0; i < 100'000; ++i) {
    const int x = below(550), y = below(800);
    // Kinds take turns. Sides are 2 to 41 long, so a box is never empty and reaches at most 549 +
    // 41 = 590 across and 799 + 41 = 840 down, within the page of 595 by 842 used below.
    shapes.push_back({static_cast<TKind>(i % 3),
                      {x, y, x + 2 + below(40), y + 2 + below(40)},
                      ColorFromBytes(below(256), below(256), below(256))});
  }
  return shapes;
}

void WriteWithKiv(const std::vector<TShape>& shapes, TStream& file) {
  TPDFDocument document;
  TPDFCanvas canvas(document, &document.AddPage());
  for (const auto& [kind, box, color] : shapes) {
    canvas.Brush().Color = color;
    if (kind == kRectangle) canvas.Rectangle(box);
    if (kind == kEllipse) canvas.Ellipse(box);
    if (kind == kLine) canvas.Line(box.Left, box.Top, box.Right, box.Bottom);
  }
  document.SaveToStream(file);
}

void AddCairoPath(cairo_t* context, TKind kind, const TRect& box) {
  const double width = box.Right - box.Left, height = box.Bottom - box.Top;
  if (kind == kRectangle) {
    cairo_rectangle(context, box.Left, box.Top, width, height);
  } else if (kind == kEllipse) {
    // The ellipse is a unit circle, moved and stretched. The path keeps its shape when the matrix
    // is reset, and without the reset the outline's width would be stretched as well and the next
    // shape misplaced.
    cairo_translate(context, box.Left + width / 2, box.Top + height / 2);
    cairo_scale(context, width / 2, height / 2);
    cairo_arc(context, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_identity_matrix(context);
  } else {
    cairo_move_to(context, box.Left, box.Top);
    cairo_line_to(context, box.Right, box.Bottom);
  }
}

void WriteWithCairo(const std::vector<TShape>& shapes, TStream& file) {
  // The library calls this from C code, through which no exception may pass; noexcept ends the
  // program instead.
  const auto write = [](void* stream, const unsigned char* bytes, unsigned size) noexcept {
    static_cast<TStream*>(stream)->WriteBuffer({bytes, size});
    return CAIRO_STATUS_SUCCESS;
  };
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write, &file, 595, 842);
  cairo_t* context = cairo_create(surface);
  cairo_set_line_width(context, 1);
  for (const auto& [kind, box, color] : shapes) {
    AddCairoPath(context, kind, box);
    if (kind != kLine) {
      cairo_set_source_rgb(context, color.Red / 65535.0, color.Green / 65535.0, color.Blue / 65535.0);
      // Keeps the path for the outline. The stroke below then clears it, so the next shape starts
      // afresh.
      cairo_fill_preserve(context);
    }
    cairo_set_source_rgb(context, 0, 0, 0);
    cairo_stroke(context);
  }
  cairo_destroy(context);
  // Dropping the last reference finishes the PDF and writes out what remains, so the size of the
  // stream is complete only after this.
  cairo_surface_destroy(surface);
}

template <auto Write>
void WriteShapes(benchmark::State& state) {
  // Made outside the loop, so that only writing is timed. Each pass starts with an empty stream,
  // and saving the document is part of the measurement.
  const std::vector<TShape> shapes = MakeShapes();
  for (auto _ : state) {
    TMemoryStream file;
    Write(shapes, file);
    state.counters["bytes"] = static_cast<double>(file.Size());
  }
}

BENCHMARK(WriteShapes<WriteWithKiv>)->Name("Shapes/kiv")->Unit(benchmark::kMillisecond);
BENCHMARK(WriteShapes<WriteWithCairo>)->Name("Shapes/cairo")->Unit(benchmark::kMillisecond);

// Runs during static initialization, before main. The two names must match those registered above.
[[maybe_unused]] const bool Targets =
    test::Compare({{"PDF with 100,000 shapes", "Shapes/kiv", "Shapes/cairo", 1}});

}  // namespace
}  // namespace kiv
