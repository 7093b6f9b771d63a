// The registry, and the trace and software backends driven directly.

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <limits>
#include <random>
#include <span>

#include <kiv/core/format.h>
#include <kiv/test/tempfolder.h>
#include <kivsvg/limits.h>
#include <kivsvg/pdf.h>
#include <kivsvg/raster.h>
#include <kivsvg/trace.h>

#include "pictures.h"
#include "soft/gradientcolors.h"
#include "soft/pixel.h"

namespace kivsvg::test {
namespace {

constexpr TSVGPaint Red = TSVGPaint::CreateColor(TSVGColor::FromBytes(255, 0, 0));

TEST(BackendRegistry, HoldsTheIncludedBackendsWithSoftwareAsDefault) {
  std::string listed;
  for (const auto* entry : SVGBackends().Backends()) {
    listed += kiv::Format("%s=%x ", entry->BackendName, entry->Capabilities.Bits());
  }
  EXPECT_EQ(listed, "pdf=17 software=57 trace=7f ");
  EXPECT_EQ(SVGBackends().CreateDefaultBackend()->BackendName(), "software");
  EXPECT_EQ(SVGBackends().CreateBackend("TRACE")->BackendName(), "trace");
}

TEST(BackendRegistry, RefusesBadNamesAndFollowsItsDefault) {
  TSVGBackendRegistry registry;
  registry.RegisterBackend(TSVGTraceBackend::Class);
  EXPECT_THROW(registry.RegisterBackend({"TOther", "Trace"}), ESVGBackend);
  EXPECT_THROW(registry.RegisterBackend({"TOther", ""}), ESVGBackend);
  EXPECT_THROW(registry.SetDefaultBackend("pdf"), ESVGBackend);
  EXPECT_EQ(registry.DefaultBackend(), "trace");
  registry.UnregisterBackend(TSVGTraceBackend::Class);
  EXPECT_THROW(registry.CreateDefaultBackend(), ESVGBackend);
  registry.RegisterBackend(TSVGPDFBackend::Class);
  EXPECT_EQ(registry.DefaultBackend(), "pdf");
}

TEST(TraceBackend, RefusesWhatDoesNotNestAndLogsNothingForIt) {
  TSVGTraceBackend backend;
  EXPECT_THROW(backend.EndFrame(), ESVGBackend);
  backend.BeginFrame(2, 3);
  EXPECT_THROW(backend.BeginFrame(1, 1), ESVGBackend);
  EXPECT_THROW(backend.PopLayer(), ESVGBackend);
  backend.PushClip({}, {}, frEvenOdd);
  backend.PushLayer({}, 1, false);
  EXPECT_EQ(MessageOf<ESVGBackend>([&] { backend.PopClip(); }), "PopClip does not match the latest push");
  EXPECT_EQ(MessageOf<ESVGBackend>([&] { backend.EndFrame(); }), "EndFrame was called with 2 levels open");
  backend.DrawGlyphRun(nullptr, {}, {}, {}, 1);
  EXPECT_EQ(backend.Text(), R"(begin-frame 2 3
push-clip rule=evenodd ctm=identity
  push-layer bounds=empty opacity=1 isolate=false
    draw-glyphs font="nil" paint=none opacity=1 ctm=identity
)");
}

std::string Spans(const TSVGPolyPath& poly, TSVGFillRule rule, int subSamples = 16) {
  std::string text;
  TSVGRasterizer rasterizer;
  rasterizer.SetClip(0, 0, 6, 3);
  rasterizer.SetSubSamples(subSamples);
  rasterizer.OnSpan = [&](int y, int x, std::span<const uint8_t> coverage) {
    text += kiv::Format("(%d,%d)", x, y);
    for (const int level : coverage) text += kiv::Format("%02x", level);
  };
  rasterizer.Rasterize(poly, rule);
  return text;
}

std::string Spans(std::string_view data, TSVGFillRule rule, int subSamples = 16) {
  TSVGPolyPath poly;
  poly.Flatten(PathOf(data), {}, 0);
  return Spans(poly, rule, subSamples);
}

TEST(Rasterizer, ReportsExactRuns) {
  EXPECT_EQ(Spans("M1 1H3V3H1z", frNonZero), "(1,1)ffff(1,2)ffff");
  EXPECT_EQ(Spans("M.5 0h1v1h-1z", frNonZero), "(0,0)8080");
  EXPECT_EQ(Spans("M0 0h.5v.6H0z", frNonZero, 5), "(0,0)4c");  // 76.5 goes to the even level.
  EXPECT_EQ(Spans("M0 0h3v1H0z M2 0h3v1H2z", frNonZero), "(0,0)ffffffffff");
  EXPECT_EQ(Spans("M0 0h3v1H0z M2 0h3v1H2z", frEvenOdd), "(0,0)ffff(3,0)ffff");
  EXPECT_EQ(Spans("M-1e300 -1e300H1e300V1H-1e300z", frNonZero), "(0,0)ffffffffffff");
  EXPECT_EQ(Spans("M0 1H5 M7 0h2v2z", frNonZero), "");
}

// The plain way: every pixel of every sub-scanline by itself.
double CoverageOf(const TSVGPolyPath& poly, int column, int row, int lines) {
  const TSVGSubPath polygon = poly.SubPath(0);
  double sum = 0;
  for (int line = 0; line < lines; ++line) {
    const double y = row + (line + 0.5) / lines;
    std::vector<std::pair<double, int>> crossings;
    for (size_t i = 0; i < polygon.Points.size(); ++i) {
      const TSVGPoint a = polygon.Points[i], b = polygon.EdgeEnd(i);
      if ((a.Y <= y) == (b.Y <= y)) continue;
      crossings.emplace_back(a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y), a.Y < b.Y ? 1 : -1);
    }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += crossings[i].second;
      const auto inPixel = [&](size_t k) {
        return std::clamp<double>(crossings[k].first, column, column + 1);
      };
      if (winding != 0) sum += (inPixel(i + 1) - inPixel(i)) / lines;
    }
  }
  return sum;
}

// Ends of stretches are held to 1/65536 of a pixel, so a level may stray that little beyond the rounding.
// On the grid, corners lie on sub-scanlines and between them, and edges meet and cross there.
TEST(Rasterizer, AgreesWithThePlainWayOnTangledPolygons) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(-20, 100), y(-3, 6);
  TSVGRasterizer rasterizer;
  rasterizer.SetClip(-5, -1, 75, 4);
  const struct {
    int corners;
    int lines;
    bool onGrid = false;
  } cases[] = {{3, 16}, {7, 16}, {150, 16}, {7, 5}, {150, 1}, {150, 200}, {40, 16, true}, {150, 5, true}};
  for (const auto& [corners, lines, onGrid] : cases) {
    const auto snapped = [&](double value, double parts) {
      return onGrid ? std::round(value * parts) / parts : value;
    };
    TSVGPolyPath poly;
    for (int i = 0; i < corners; ++i) poly.LineTo({snapped(x(random), 4), snapped(y(random), 2.0 * lines)});
    int levels[5][80] = {};
    rasterizer.SetSubSamples(lines);
    rasterizer.OnSpan = [&](int row, int column, std::span<const uint8_t> coverage) {
      std::copy(coverage.begin(), coverage.end(), &levels[row + 1][column + 5]);
    };
    rasterizer.Rasterize(poly, frNonZero);
    for (int row = 0; row < 5; ++row) {
      for (int column = 0; column < 80; ++column) {
        ASSERT_NEAR(levels[row][column], CoverageOf(poly, column - 5, row - 1, lines) * 255, 0.51)
            << corners << " corners, " << lines << " lines";
      }
    }
  }
}

// A span handler that throws, as a spent budget does, leaves a row half summed: here the part on the right.
// The next polygon must not inherit it.
TEST(Rasterizer, StartsCleanAfterAHandlerThrew) {
  TSVGPolyPath poly;
  poly.Flatten(PathOf("M.3 .2h3v2h-3z M30.2 .5h4.1v2h-4.1z"), {}, 0);
  const auto spans = [&](TSVGRasterizer& rasterizer) {
    std::string text;
    rasterizer.OnSpan = [&](int y, int x, std::span<const uint8_t> coverage) {
      text += kiv::Format("(%d,%d)", x, y);
      for (const int level : coverage) text += kiv::Format("%02x", level);
    };
    rasterizer.Rasterize(poly, frNonZero);
    return text;
  };
  TSVGRasterizer fresh;
  fresh.SetClip(0, 0, 40, 3);
  TSVGRasterizer used;
  used.SetClip(0, 0, 40, 3);
  used.OnSpan = [](int, int, std::span<const uint8_t>) { throw std::runtime_error("spent"); };
  EXPECT_THROW(used.Rasterize(poly, frNonZero), std::runtime_error);
  EXPECT_EQ(spans(used), spans(fresh));
}

TEST(Rasterizer, TakesEdgesBesideTheBoxInTheirOrder) {
  // Far to the left of the box, a zigzag crosses each of its sub-scanlines many times over. How far does not
  // matter.
  const auto spans = [](double distance) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(-2 * distance, -distance);
    TSVGPolyPath poly;
    poly.LineTo({2, -1});
    poly.LineTo({-0.5, -1});
    for (int i = 0; i < 200'000; ++i) poly.LineTo({x(random), i % 2 == 0 ? 5.0 : -1.0});
    poly.LineTo({-0.5, -1});
    poly.LineTo({2, 5});
    return Spans(poly, frNonZero, 64);
  };
  // Sorting the crossings on each sub-scanline took over 4 s of processor time in an optimised build;
  // standing the edges on the border takes a tenth of that. The sanitizers make either about three times as
  // slow.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr std::clock_t Allowed = 6 * CLOCKS_PER_SEC;
#else
  constexpr std::clock_t Allowed = 3 * CLOCKS_PER_SEC;
#endif
  const std::clock_t start = std::clock();
  const std::string far = spans(1e6);
  EXPECT_LT(std::clock() - start, Allowed);
  EXPECT_EQ(far, spans(1));
  EXPECT_NE(far, "");
}

TEST(SoftBackend, CompositesExactly) {
  const TSVGPath all = PathOf("M0 0H4V1H0z");
  const TSVGPath halves = PathOf("M.5 0h1v1h-1z");
  kiv::TKivCustomImage image(9, 9);
  TSVGSoftBackend backend;
  backend.SetTarget(&image);
  const auto firstPixelAfter = [&](const auto& draw) {
    backend.BeginFrame(4, 1);
    draw();
    backend.EndFrame();
    const kiv::TKivColor pixel = image.GetColor(0, 0);
    return std::vector<int>{pixel.Red, pixel.Green, pixel.Blue, pixel.Alpha};
  };
  const auto halfRedOverBlack = [&] {
    backend.FillPath(all, {}, TSVGPaint::CreateColor(TSVGColor::Black()), frNonZero, 1);
    backend.FillPath(all, {}, Red, frNonZero, 0.5);
  };
  const auto clippedHalf = [&] {
    backend.PushClip(halves, {}, frNonZero);
    backend.FillPath(halves, {}, Red, frNonZero, 1);
    backend.PopClip();
  };
  EXPECT_EQ(firstPixelAfter([&] { backend.FillPath(all, {}, Red, frNonZero, 0.5); }),
            (std::vector{65535, 0, 0, 32768}));
  EXPECT_EQ(firstPixelAfter(clippedHalf), (std::vector{65535, 0, 0, 64 * 257}));
  EXPECT_EQ(firstPixelAfter(halfRedOverBlack), (std::vector{32768, 0, 0, 65535}));
  backend.SetColorInterpolation(ciLinearRGB);
  EXPECT_EQ(firstPixelAfter(halfRedOverBlack), (std::vector{48192, 0, 0, 65535}));
}

// A run of shaded colours is blended two pixels at a time; each must come out as BlendPixel makes it, over
// pixels of every kind of alpha, in runs of odd and even length.
TEST(SoftBackend, BlendsRunsOfColoursAsPixelByPixel) {
  std::mt19937 random(7);
  const auto channel = [&] {
    constexpr uint16_t Common[] = {0, 1, 32767, 32768, 65534, 65535};
    return random() % 3 == 0 ? Common[random() % 6] : static_cast<uint16_t>(random());
  };
  const auto pixel = [&] { return TPixel{channel(), channel(), channel(), channel()}; };
  for (const TSVGColorInterpolation space : {ciSRGB, ciLinearRGB}) {
    for (const double opacity : {1.0, 0.55}) {
      int wrong = 0;
      for (int run = 0; run < 2000; ++run) {
        const size_t length = 1 + random() % 9;
        std::vector<TPixel> pixels(length), expected(length);
        std::vector<TSVGColor> colors(length);
        std::vector<uint8_t> coverage(length);
        for (size_t i = 0; i < length; ++i) {
          pixels[i] = expected[i] = pixel();
          colors[i] = ToColor(pixel());
          coverage[i] = random() % 2 == 0 ? 255 : static_cast<uint8_t>(random());
          BlendPixel(expected[i], ToPixel(colors[i]), SourceAlpha(colors[i].Alpha, coverage[i], opacity),
                     space);
        }
        BlendColorRun(pixels, colors, coverage, opacity, space);
        wrong += pixels != expected;
      }
      EXPECT_EQ(wrong, 0) << space << opacity;
    }
  }
}

// Hands out one gradient, as a style resolver would.
class TFixedGradient : public ISVGPaintServer {
 public:
  explicit TFixedGradient(TSVGGradient gradient) : FGradient(std::move(gradient)) {}
  TSVGPaintServerKind GetPaintServerKind() const override { return FGradient.Kind; }
  std::string GetPaintServerID() const override { return "g"; }
  bool GetGradient(TSVGGradient& gradient) const override {
    gradient = FGradient;
    return true;
  }

 private:
  TSVGGradient FGradient;
};

// Each pixel of a gradient gets the colour of its own offset, worked out from scratch, over offsets that run
// back and forth through stops that lie close, at one place and in the wrong order. A linear gradient runs
// across the rows, along them, and all but along them, so that its rows are alike or nearly so; no pixel
// centre lies on a stop, where the last bit of the offset decides.
TEST(SoftBackend, ShadesEachPixelOfAGradientInItsExactColour) {
  constexpr int Width = 1000;
  constexpr int Height = 48;
  const TSVGPath frame = PathOf("M0 0H1000V48H0z");
  kiv::TKivCustomImage image(Width, Height);
  TSVGSoftBackend backend;
  backend.SetTarget(&image);
  const std::vector<TSVGGradientStop> stops = {{0.05, TSVGColor::FromBytes(255, 0, 0)},
                                               {0.3, TSVGColor::FromBytes(0, 0, 255), 0.7},
                                               {0.3, TSVGColor::FromBytes(0, 255, 0)},
                                               {0.3001, TSVGColor::FromBytes(13, 200, 7), 0.2},
                                               {0.6, TSVGColor::FromBytes(240, 192, 60)},
                                               {0.5, TSVGColor::FromBytes(9, 9, 9)},
                                               {0.9, TSVGColor::FromBytes(128, 0, 128, 200), 0.9}};
  for (const TSVGPoint end :
       {TSVGPoint{0, 0}, TSVGPoint{290, 40}, TSVGPoint{291, 7}, TSVGPoint{291, 7.001}}) {
    const bool radial = end == TSVGPoint{0, 0};
    for (const TSVGSpreadMethod spread : {smPad, smReflect, smRepeat}) {
      for (const TSVGColorInterpolation space : {ciSRGB, ciLinearRGB}) {
        for (const bool sorted : {true, false}) {
          TSVGGradient gradient = radial ? TSVGGradient::CreateRadial({420, 30}, 130, {300, 10})
                                         : TSVGGradient::CreateLinear({40, 7}, end);
          gradient.Units = guUserSpaceOnUse;
          gradient.Spread = spread;
          gradient.Interpolation = space;
          gradient.Stops = stops;
          if (sorted) std::ranges::stable_sort(gradient.Stops, {}, &TSVGGradientStop::Offset);
          const TFixedGradient server(gradient);
          backend.BeginFrame(Width, Height);
          backend.FillPath(frame, {}, TSVGPaint::CreateServer(&server), frNonZero, 1);
          backend.EndFrame();
          int wrong = 0;
          for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
              const TSVGColor color = gradient.ColorAt(gradient.OffsetAt({x + 0.5, y + 0.5}));
              const kiv::TKivColor pixel = image.GetColor(x, y);
              wrong += pixel != kiv::TKivColor{color.Red, color.Green, color.Blue, color.Alpha};
            }
          }
          EXPECT_EQ(wrong, 0) << end.X << ' ' << end.Y << spread << space << sorted;
        }
      }
    }
  }
}

// Over a large area the colours come from a table, within a quarter of an 8-bit step, whatever the number of
// stops; a hard edge keeps them exact.
TEST(SoftBackend, ShadesLargeGradientsWithinAQuarterStep) {
  constexpr int Width = 1000;
  constexpr int Height = 200;
  kiv::TKivCustomImage image(Width, Height);
  TSVGSoftBackend backend;
  backend.SetTarget(&image);
  std::vector<TSVGGradientStop> smooth = {{0.1, TSVGColor::FromBytes(255, 0, 0)},
                                          {0.5, TSVGColor::FromBytes(0, 40, 255), 0.7},
                                          {0.9, TSVGColor::FromBytes(20, 250, 90)}};
  std::vector<TSVGGradientStop> hard = smooth;
  hard[1].Offset = hard[2].Offset;
  std::vector<TSVGGradientStop> many;
  for (int i = 0; i <= 1500; ++i)
    many.push_back({i / 1500.0, TSVGColor::FromBytes(i * 255 / 1500, 90, 255 - i * 255 / 1500)});
  for (const bool radial : {false, true}) {
    for (const TSVGSpreadMethod spread : {smPad, smReflect}) {
      for (const std::vector<TSVGGradientStop>* stops : {&smooth, &hard, &many}) {
        const bool isHard = stops == &hard;
        TSVGGradient gradient = radial ? TSVGGradient::CreateRadial({420, 90}, 330, {300, 10})
                                       : TSVGGradient::CreateLinear({40, 7}, {690, 140});
        gradient.Units = guUserSpaceOnUse;
        gradient.Spread = spread;
        gradient.Stops = *stops;
        const TFixedGradient server(gradient);
        backend.BeginFrame(Width, Height);
        backend.FillPath(PathOf("M0 0H1000V200H0z"), {}, TSVGPaint::CreateServer(&server), frNonZero, 1);
        backend.EndFrame();
        int worst = 0;
        for (int y = 0; y < Height; ++y) {
          for (int x = 0; x < Width; ++x) {
            const TSVGColor color = gradient.ColorAt(gradient.OffsetAt({x + 0.5, y + 0.5}));
            const kiv::TKivColor pixel = image.GetColor(x, y);
            for (const auto& [a, b] : {std::pair{color.Red, pixel.Red},
                                       {color.Green, pixel.Green},
                                       {color.Blue, pixel.Blue},
                                       {color.Alpha, pixel.Alpha}}) {
              worst = std::max(worst, std::abs(a - b));
            }
          }
        }
        EXPECT_LE(worst, isHard ? 1 : 64) << radial << spread << stops->size();
        if (!isHard) {
          EXPECT_GT(worst, 1) << radial << spread << stops->size();  // The table was used.
        }
      }
    }
  }
}

// A padded gradient looks its colours up two offsets at a time; each pair must give what each offset gives
// alone, with either in the first place, infinities, ties between entries and NaN among them.
TEST(SoftBackend, LooksUpPairsOfOffsetsAsOneByOne) {
  TSVGGradient gradient = TSVGGradient::CreateLinear({0, 0}, {1, 0});
  gradient.Stops = {{0.1, TSVGColor::FromBytes(255, 0, 0)},
                    {0.5, TSVGColor::FromBytes(0, 40, 255), 0.7},
                    {0.9, TSVGColor::FromBytes(20, 250, 90)}};
  constexpr double Infinity = std::numeric_limits<double>::infinity();
  const std::vector<double> offsets = {-Infinity, -3,   -0.0, 0,    0.5 / 4096, 1.5 / 4096, 0.3,        NAN,
                                       0.7001,    0.75, 1,    1.25, 2.5,        Infinity,   -1 / 4096.0};
  TGradientColors colors(gradient);
  colors.MakeTable();
  ASSERT_TRUE(colors.HasTable());
  const auto alone = [&](double offset) {
    TSVGColor color;
    colors.FromTable(std::span(&offset, 1), std::span(&color, 1));
    return color;
  };
  int wrong = 0;
  for (const double first : offsets) {
    for (const double second : offsets) {
      std::array<TSVGColor, 2> pair;
      colors.FromTable(std::array{first, second}, pair);
      wrong += pair[0] != alone(first) || pair[1] != alone(second);
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A group laid on a group that holds nothing yet is handed down where it is; it must look as if it were laid
// on one that holds something elsewhere.
TEST(SoftBackend, LaysNestedGroupsAsOnGroupsThatHoldSomething) {
  const TSVGPath disc = PathOf("M2 20a18 18 0 1 0 36 0a18 18 0 1 0 -36 0z");
  const TSVGPath corner = PathOf("M39 0h1v1h-1z");
  const TSVGPath dot = PathOf("M20 20h1v1h-1z");
  const TSVGPaint gold = TSVGPaint::CreateColor(TSVGColor::FromBytes(240, 190, 20));
  const auto drawn = [&](bool cornerFirst, TSVGColorInterpolation space) {
    kiv::TKivCustomImage image(40, 40);
    TSVGSoftBackend backend;
    backend.SetTarget(&image);
    backend.SetColorInterpolation(space);
    backend.BeginFrame(40, 40);
    backend.PushLayer({}, 0.5, true);
    if (cornerFirst) backend.FillPath(corner, {}, Red, frNonZero, 1);
    backend.PushLayer({}, 0.7, true);
    backend.PushLayer({}, 0.9, true);
    backend.FillPath(dot, {}, gold, frNonZero, 0.6);  // So the layer grows, and has room beyond its box.
    backend.FillPath(disc, {}, gold, frNonZero, 0.6);
    backend.PopLayer();
    backend.PopLayer();
    if (!cornerFirst) backend.FillPath(corner, {}, Red, frNonZero, 1);
    backend.PopLayer();
    backend.EndFrame();
    return std::vector(image.Pixels().begin(), image.Pixels().end());
  };
  for (const TSVGColorInterpolation space : {ciSRGB, ciLinearRGB}) {
    const auto laid = drawn(false, space);
    EXPECT_EQ(laid, drawn(true, space));
    EXPECT_NE(laid[20 * 40 + 20], laid[20 * 40 + 2]);  // Alphas at the edge of the disc and inside it.
  }
}

// A rectangle with a point in the middle of an edge is rasterised; one without is not. Of a budget that a
// thousand fills with rasterised clips pass, the fills alone take two thirds.
TEST(SoftBackend, ClipsToRectanglesAlongTheAxesAsTheRasteriserWouldWithoutItsWork) {
  const TSVGPaint gold = TSVGPaint::CreateColor(TSVGColor::FromBytes(240, 190, 20));
  const auto drawn = [&](std::string_view clip, int repeats, size_t budget, std::string_view outer = {}) {
    kiv::TKivCustomImage image(40, 40);
    TSVGSoftBackend backend;
    backend.SetTarget(&image);
    backend.SetPixelEffortLimit(budget);
    backend.BeginFrame(40, 40);
    if (!outer.empty()) backend.PushClip(PathOf(outer), {}, frNonZero);
    for (int i = 0; i < repeats; ++i) {
      backend.PushClip(PathOf(clip), {}, frNonZero);
      backend.FillPath(PathOf("M2 20a18 18 0 1 0 36 0a18 18 0 1 0 -36 0z"), {}, gold, frNonZero, 0.6);
      backend.PopClip();
    }
    if (!outer.empty()) backend.PopClip();
    backend.EndFrame();
    return std::vector(image.Pixels().begin(), image.Pixels().end());
  };
  const std::pair<const char*, const char*> rectangles[] = {
      {"M3.25 5.9H30.6V30.03H3.25z", "M3.25 5.9H30.6V30.03H3.25V20z"},
      {"M30.6 30.03V5.9H3.25V30.03z", "M30.6 30.03V5.9H3.25V30.03H20z"},
      {"M3.2 5.2h.6v.7h-.6z", "M3.2 5.2h.6v.7h-.6v-.2z"},
      {"M0 0H40V40H0z", "M0 0H40V40H0V9z"},
  };
  for (const auto& [rectangle, withMiddle] : rectangles) {
    EXPECT_EQ(drawn(rectangle, 1, MaxPixelEffort), drawn(withMiddle, 1, MaxPixelEffort)) << rectangle;
    // Inside a rectangle whose edges are partly covered too, some of them in the same rows and columns.
    for (const char* outer : {"M3.6 2.5H30.3V39.5H3.6z", "M.5 .5H39.5V5.5H.5z"}) {
      EXPECT_EQ(drawn(rectangle, 1, MaxPixelEffort, outer), drawn(withMiddle, 1, MaxPixelEffort, outer))
          << rectangle << " in " << outer;
    }
  }
  EXPECT_NO_THROW(drawn("M3.25 5.9H30.6V30.03H3.25z", 1000, 1000000));
  EXPECT_THROW(drawn("M3.25 5.9H30.6V30.03H3.25V20z", 1000, 1000000), ESVGSoft);
}

// A clip keeps of each row what the shape covers in part; a page filled under it is the shape filled, also
// inside another clip, over rows of several runs, of none fully covered, and of two parts, and inside a shape
// that covers no pixel in part.
TEST(SoftBackend, ClipsAsTheShapeWouldBeFilled) {
  const TSVGPaint teal = TSVGPaint::CreateColor(TSVGColor::FromBytes(20, 160, 150));
  const auto drawn = [&](std::string_view clip, TSVGFillRule rule, std::string_view fill,
                         std::string_view outer) {
    kiv::TKivCustomImage image(60, 40);
    TSVGSoftBackend backend;
    backend.SetTarget(&image);
    backend.BeginFrame(60, 40);
    if (!outer.empty()) backend.PushClip(PathOf(outer), {}, frNonZero);
    if (!clip.empty()) backend.PushClip(PathOf(clip), {}, rule);
    backend.FillPath(PathOf(fill), {}, teal, rule, 1);
    if (!clip.empty()) backend.PopClip();
    if (!outer.empty()) backend.PopClip();
    backend.EndFrame();
    return std::vector(image.Pixels().begin(), image.Pixels().end());
  };
  const std::pair<const char*, TSVGFillRule> shapes[] = {
      {"M12 20a18 18 0 1 0 36 0a18 18 0 1 0 -36 0zM22 20a8 8 0 1 0 16 0a8 8 0 1 0 -16 0z", frEvenOdd},
      {"M30 1L36 15L58 16L40 26L46 39L30 30L14 39L20 26L2 16L24 15z", frNonZero},
      {"M1 1L59 38.5L58.7 39z", frNonZero},
      {"M2.5 3.2H20.7V37.1H2.5zM40.2 3.7H57.5V36.6H40.2z", frNonZero},
      {"M5.5 4.5H50.5V30.5H5.5z", frNonZero},
  };
  for (const auto& [shape, rule] : shapes) {
    for (const char* outer : {"", "M31.3 0.6a19.4 19.4 0 1 0 .1 0z", "M0 0H30V20H60V40H0z"}) {
      EXPECT_EQ(drawn(shape, rule, "M0 0H60V40H0z", outer), drawn("", rule, shape, outer))
          << shape << " in " << outer;
    }
  }
}

TEST(SoftBackend, RefusesMisuseAndTooMuchMemory) {
  TSVGSoftBackend backend;
  EXPECT_EQ(MessageOf<ESVGSoft>([&] { backend.PushLayer({}, 1, true); }),
            "PushLayer was called outside a frame");
  EXPECT_THROW(backend.BeginFrame(0, 1), ESVGSoft);
  EXPECT_THROW(backend.BeginFrame(65536, 65536), ESVGSoft);
  backend.BeginFrame(8192, 8192);
  EXPECT_THROW(backend.BeginFrame(1, 1), ESVGSoft);
  EXPECT_THROW(backend.PopClip(), ESVGSoft);
  EXPECT_THROW(backend.PopLayerAsFilter({}), ESVGSoft);
  EXPECT_THROW(backend.PopTileAndFill({}, {}, frNonZero, nullptr, {}, 1), ESVGSoft);
  EXPECT_FALSE(backend.PushTile(0, 1));
  EXPECT_FALSE(backend.PushTile(8192, 8193));  // Larger than the frame.
  ASSERT_TRUE(backend.PushTile(2, 2));
  backend.PushClip(PathOf("M0 0H1V1H0z"), {}, frNonZero);
  EXPECT_THROW(backend.PopTileAndFill({}, {}, frNonZero, nullptr, {}, 1), ESVGSoft);
  backend.PopClip();
  backend.PopTileAndFill({}, {}, frNonZero, nullptr, {}, 1);

  // A layer takes only the box that is drawn on, and two dots in opposite corners make that the frame. Beside
  // a frame this large two such layers fit, as a group of the page's size with a mask needs; a third does
  // not.
  const auto drawInLayers = [&](int count, std::string_view data) {
    for (int i = 0; i < count; ++i) {
      backend.PushLayer({}, 1, true);
      backend.FillPath(PathOf(data), {}, Red, frNonZero, 1);
    }
  };
  drawInLayers(100, "M0 0h9v9z");
  EXPECT_EQ(MessageOf<ESVGSoft>([&] { backend.EndFrame(); }), "EndFrame was called with 100 layers open");
  EXPECT_NO_THROW(drawInLayers(2, "M0 0h1v1z M8191 8191h1v1z"));
  EXPECT_EQ(MessageOf<ESVGSoft>([&] { drawInLayers(1, "M0 0h1v1z M8191 8191h1v1z"); }),
            "The frame and its layers need more than 1845493760 bytes");
}

// A layer that has most of its room grows where it is, moving its rows; one that has little is copied. Both
// must keep what was drawn, and be transparent where nothing was.
TEST(SoftBackend, KeepsWhatALayerHoldsAsItGrowsInEveryDirection) {
  const TSVGPath square = PathOf("M4 4H36V36H4z");
  const TSVGPath dot = PathOf("M2 37h1v1h-1z");
  const TSVGPath otherDot = PathOf("M38 1h1v1h-1z");
  const TSVGPaint gold = TSVGPaint::CreateColor(TSVGColor::FromBytes(240, 190, 20));
  // A layer whose first shape covers much of the frame takes room for all of it at once, and gives back what
  // lies beyond its box when a layer is pushed on it; one whose first shape is a dot grows.
  const auto drawn = [&](bool squareFirst, bool pushedOn) {
    kiv::TKivCustomImage image(40, 40);
    TSVGSoftBackend backend;
    backend.SetTarget(&image);
    backend.BeginFrame(40, 40);
    backend.PushLayer({}, 0.5, true);
    if (squareFirst) backend.FillPath(square, {}, gold, frNonZero, 0.6);
    if (pushedOn) {
      backend.PushLayer({}, 1, true);
      backend.PopLayer();
    }
    backend.FillPath(dot, {}, Red, frNonZero, 1);
    if (!squareFirst) backend.FillPath(square, {}, gold, frNonZero, 0.6);
    backend.FillPath(otherDot, {}, Red, frNonZero, 1);
    backend.PopLayer();
    backend.EndFrame();
    return Letters(image);
  };
  const std::string moved = drawn(true, false);
  EXPECT_EQ(moved, drawn(false, false));
  EXPECT_EQ(moved, drawn(true, true));
  EXPECT_EQ(moved.substr(41, 41), std::string(38, '.') + "r./");
  EXPECT_EQ(moved.substr(20 * 41, 6), "....??");
  EXPECT_EQ(moved.substr(37 * 41, 5), "..r..");
}

// The memory of a large layer serves the next one, which must hold nothing of it: neither where its first
// shape leaves its box uncovered, nor where it grows, nor where it takes room for all it may reach at once
// and the first layer had drawn over the run that its first shape left.
TEST(SoftBackend, GivesALayerNothingOfTheOneBeforeIt) {
  constexpr int Side = 600;
  const TSVGPaint gold = TSVGPaint::CreateColor(TSVGColor::FromBytes(240, 190, 20));
  const auto drawn = [&](bool second, int radius) {
    kiv::TKivCustomImage image(Side, Side);
    TSVGSoftBackend backend;
    backend.SetTarget(&image);
    backend.BeginFrame(Side, Side);
    backend.PushLayer({}, 0.5, true);
    backend.FillPath(PathOf("M0 0H600V600H0z"), {}, Red, frNonZero, 0.8);
    backend.FillPath(PathOf("M440 90h20v20h-20z"), {}, gold, frNonZero, 1);
    backend.PopLayer();
    if (second) {
      backend.PushLayer({}, 0.7, true);
      backend.FillPath(PathOf(kiv::Format("M%d 160a%d %d 0 1 0 %d 0a%d %d 0 1 0 -%d 0z", 160 - radius, radius,
                                          radius, 2 * radius, radius, radius, 2 * radius)),
                       {}, gold, frNonZero, 1);
      backend.FillPath(PathOf("M590 590h1v1h-1z"), {}, gold, frNonZero, 1);
      backend.PopLayer();
    }
    backend.EndFrame();
    return std::vector(image.Pixels().begin(), image.Pixels().end());
  };
  const auto first = drawn(false, 0);
  for (const int radius : {160, 200}) {
    const auto both = drawn(true, radius);
    for (const auto& [x, y] : {std::pair{1, 1}, {318, 2}, {450, 100}, {100, 450}, {589, 589}})
      EXPECT_EQ(both[y * Side + x], first[y * Side + x]) << x << "," << y << " " << radius;
    EXPECT_NE(both[160 * Side + 160], first[160 * Side + 160]);
    EXPECT_NE(both[590 * Side + 590], first[590 * Side + 590]);
  }
}

TEST(ImageResolver, ReadsFilesAndDataOnceAndCorrectsGamma) {
  const std::string grey = Png({kiv::ColorFromBytes(64, 64, 64)});
  const std::string gammaOne("\0\0\0\4gAMA\0\1\x86\xa0\x31\xe8\x96\x5f", 16);
  const kiv::test::TTempFolder folder;
  const std::string path = folder.Write("sub/a.png", grey);
  folder.Write("linear.png", std::string(grey).insert(33, gammaOne));
  folder.Write("cut.png", grey.substr(0, 45));

  TSVGFileImageResolver resolver(folder.Path());
  const ISVGImageSource* const image = resolver.ResolveImage(" sub/a.png ", "");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetPixel(0, 0).ToString(), "#404040ff");
  EXPECT_EQ(resolver.ResolveImage("a.png", folder.PathOf("sub/doc.svg")), image);
  EXPECT_EQ(resolver.ResolveImage("file://" + path, folder.PathOf("doc.svg")), image);
  EXPECT_EQ(resolver.ResolveImage(DataURI("image/png", grey), "")->GetWidth(), 1);
  EXPECT_NEAR(resolver.ResolveImage("linear.png", "")->GetPixel(0, 0).Red,
              std::pow(64 / 255.0, 0.45455) * 65535, 1);
  for (const char* bad : {"", "none.png", "cut.png", "sub", "/dev/zero", "data:image/png,abc"}) {
    EXPECT_FALSE(resolver.ResolveImage(bad, "")) << bad;
  }
}

}  // namespace
}  // namespace kivsvg::test
