/*
 * Checks colours, path data, flattening, dashes, strokes, path lengths and marker angles. Path
 * text is parsed, flattened into polylines, cut into dashes and widened into a stroke outline, and
 * the tests look at the result of one or more of these steps. Some expected values are worked out
 * by hand, others come from elsewhere: a Python package for the colour names, listed measurements
 * for the lengths, and Cairo for the coverage of strokes. Python with webcolors and Cairo must
 * therefore be installed for the tests to pass.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <kiv/core/text.h>
#include <kiv/test/process.h>
#include <kivsvg/geom.h>
#include <kivsvg/limits.h>
#include <kivsvg/path.h>

namespace kivsvg {
namespace {

TSVGPath PathOf(std::string_view data) {
  TSVGPath path;
  // The result is ignored on purpose of the callers' data: after a syntax error the path still
  // holds the segments read before it.
  TSVGPathHelper::TryParse(path, data);
  return path;
}

TSVGPolyPath Flat(std::string_view data) {
  TSVGPolyPath flat;
  // The callers pass straight segments alone, so no curve has to be divided with the zero given
  // here.
  flat.Flatten(PathOf(data), {}, 0);
  return flat;
}

std::string ColorText(std::string_view text) {
  TSVGColor color;
  return color.TryParse(text) ? color.ToString() : "invalid";
}

TEST(Color, KeywordsAgreeWithWebcolors) {
  const std::string table =
      kiv::test::OutputOf({kiv::test::Python, "-c",
                           "import webcolors\nfor row in webcolors.CSS3_NAMES_TO_HEX.items(): print(*row)"});
  const auto lines = kiv::SplitLines(table);
  // Without this check a failed Python call would give no lines, and the loop below would pass
  // without comparing anything.
  ASSERT_EQ(lines.size(), 147u);
  for (const std::string_view line : lines) {
    const auto fields = kiv::Split(line, ' ');
    EXPECT_EQ(ColorText(fields[0]), kiv::Concat(fields[1], "ff"));
  }
  // Half of 255 is 127.5 and rounds up to 80 in hexadecimal. Numbers out of range are clamped, 300
  // to 255 and -5 to 0, and each digit of the short form is doubled, including the one for alpha.
  EXPECT_EQ(ColorText("rgb(50%,50%,50%)"), "#808080ff");
  EXPECT_EQ(ColorText("RGB( 300 -5 0 )"), "#ff0000ff");
  EXPECT_EQ(ColorText("#f008"), "#ff000088");
  for (const char* text : {"transparent", "#ff000", "rgb(1,2,3,4)"}) EXPECT_EQ(ColorText(text), "invalid");
}

TEST(PathData, IsKeptUpToTheFirstError) {
  // A second point or a sign starts a new number, so h-5.5.5 is two lines, to 24.5 and back to 25.
  // S mirrors the control point 2 2 about 3 3 into 4 4. Q becomes a cubic with controls two thirds
  // of the way to its own: 2 2 and 4 2. Arc flags are one digit each, so 0110 reads as 0, 1 and
  // 10.
  const std::pair<const char*, const char*> cases[] = {
      {"m10 10 20 20h-5.5.5v+1e1z",
       "moveto 10 10\nlineto 30 30\nlineto 24.5 30\nlineto 25 30\nlineto 25 40\nclose\n"},
      {"M0 0C1 1 2 2 3 3S5 5 6 6", "moveto 0 0\ncubicto 1 1 2 2 3 3\ncubicto 4 4 5 5 6 6\n"},
      {"M0 0Q3 3 6 0T12 0", "moveto 0 0\ncubicto 2 2 4 2 6 0\ncubicto 8 -2 10 -2 12 0\n"},
      {"M0 0a10 10 0 0110 10", "moveto 0 0\ncubicto 5.522847 0 10 4.477153 10 10\n"},
      {"M5. 10 L20", "moveto 5 10\n"},
      {"L1 1", ""},
  };
  for (const auto& [data, text] : cases) EXPECT_EQ(TSVGPathHelper::AsText(PathOf(data)), text) << data;
}

TEST(PathData, OfMoreThanTheLimitOfSegmentsIsRefusedWhole) {
  std::string data = "M0 0";
  data.reserve(MaxPathSegments * 3 + 8);
  // Starts at 1 because the moveto counts as a segment, which brings the path exactly to the
  // limit.
  for (size_t i = 1; i < MaxPathSegments; ++i) data += i % 2 ? "h1" : "v1";
  TSVGPath path;
  EXPECT_TRUE(TSVGPathHelper::TryParse(path, data));
  EXPECT_EQ(static_cast<size_t>(path.Count()), MaxPathSegments);
  // Unlike a syntax error, going over the limit leaves nothing, not even what the path held before
  // the call.
  EXPECT_FALSE(TSVGPathHelper::TryParse(path, data + "h1 1 1"));
  EXPECT_TRUE(path.IsEmpty());
}

TEST(PathData, TinyArcsStayRoundAndEndExactly) {
  const TSVGPath path = PathOf("M.101 .3A.001 .001 0 1 1 .1 .299");
  // Compared exactly: the end point must be the one given in the data, not one computed from the
  // angle.
  EXPECT_EQ(path.CurrentPoint(), (TSVGPoint{.1, .299}));
  // Three quarters of a circle of radius 0.001 about .1 .3, so its length is 1.5 times pi times
  // 0.001.
  EXPECT_NEAR(TSVGPathMetrics(path, 1e-8).TotalLength(), 0.0015 * std::numbers::pi, 1e-5);
}

TEST(PolyPath, DrawingAfterACloseStartsANewSubPath) {
  // The line after the close starts at 0 0, where the closed subpath began.
  EXPECT_EQ(Flat("M0 0L10 0L10 10ZL0 20").AsText(), "0 0 10 0 10 10 close\n0 0 0 20\n");
}

TEST(PolyPath, DashesTurnCornersAndAreBounded) {
  const TSVGPolyPath line = Flat("M0 0H10V10");
  TSVGPolyPath result;
  // A single dash of 5 is followed by a gap of 5. An offset of -7 starts 3 into the pattern of 10,
  // which leaves 2 of the first dash; the next runs from 7 to 12 and so turns the corner at 10.
  result.BuildDashes(line, std::array{5.0}, -7);
  EXPECT_EQ(result.AsText(), "0 0 2 0\n7 0 10 0 10 2\n10 7 10 10\n");
  // Dashes this short would cut the line into an enormous number of pieces, so it comes back
  // whole. The huge offset must not upset this either.
  for (const double dash : {1e-9, 1e-300}) {
    result.BuildDashes(line, std::array{dash}, 1e300);
    EXPECT_EQ(result.AsText(), line.AsText());
  }
  // Dashes of no length at the very start and the very end are kept, to draw their caps.
  result.BuildDashes(Flat("M0 0H10"), std::array{0.0, 5.0}, 0);
  EXPECT_EQ(result.AsText(), "0 0\n5 0\n10 0\n");
  // Starting 1 into the pattern of 5 brings the next dots at 4 and 9.
  result.BuildDashes(Flat("M0 0H10"), std::array{0.0, 5.0}, 1);
  EXPECT_EQ(result.AsText(), "4 0\n9 0\n");
  // A round cap on a line of no length is a full circle. At this size and with zero tolerance the
  // steps would have no bound but MaxArcSteps.
  result.BuildStroke(Flat("M0 0L0 0"), {2e15, lcRound}, 0);
  EXPECT_EQ(result.GetPointCount(0), MaxArcSteps);
}

// Every command; the lengths and points are those that the Python package svgelements gives.
const struct {
  const char* Data;
  double Length;
  TSVGPoint AtOneThird;
  TSVGPoint AtNineTenths;
} MeasuredPaths[] = {
    {"M10 10L50 20H70V50l-10 10h-20v-15zl5 30", 216.88, {70.00, 31.06}, {11.43, 18.61}},
    {"M10 60C20 5 40 5 50 40S70 80 70 20c-5-10-20-10-25 0s-10 10-20 0",
     217.94,
     {46.28, 29.55},
     {42.88, 23.63}},
    {"M5 40Q20 5 35 40T65 40t10 20q-30 30-60 0", 216.41, {49.75, 57.50}, {32.55, 72.42}},
    {"M20 40A20 10 30 1 0 50 45a5 5 0 0120 20", 106.53, {45.07, 61.44}, {74.13, 55.46}},
    {"m10 10 20 5 5 20Zm30 30 25.5.5-1e1 20", 124.45, {34.82, 34.82}, {61.07, 49.37}},
};

TEST(PathMetrics, AgreeWithAnIndependentLibrary) {
  for (const auto& [data, length, atOneThird, atNineTenths] : MeasuredPaths) {
    const TSVGPathMetrics metrics(PathOf(data), 1e-4);
    EXPECT_NEAR(metrics.TotalLength(), length, 0.03) << data;
    for (const auto& [fraction, expected] : {std::pair(1.0 / 3, atOneThird), std::pair(0.9, atNineTenths)}) {
      TSVGPoint point, direction;
      // The distance comes from the listed length, not the measured one, so the points do not
      // depend on the total computed here.
      metrics.PlaceAt(fraction * length, point, direction);
      EXPECT_LT(std::hypot(point.X - expected.X, point.Y - expected.Y), 0.03) << data;
    }
  }
}

// Also passed to the Cairo script, so that both pictures have the same rows and columns.
constexpr int Side = 96;

// The winding numbers at the centres of one row of pixels.
std::array<int, Side> WindingsOfRow(const TSVGPolyPath& shape, int row) {
  const double y = row + 0.5;
  std::array<int, Side> windings{};
  for (int i = 0; i < shape.Count(); ++i) {
    const TSVGSubPath piece = shape.SubPath(i);
    for (size_t edge = 0; edge < piece.EdgeCount(); ++edge) {
      const TSVGPoint from = piece.Points[edge], to = piece.EdgeEnd(edge);
      // Counts an edge if exactly one of its ends lies below the row. A corner on the row is then
      // counted once, and a level edge is skipped, which keeps the division below from being by
      // zero.
      if ((from.Y > y) == (to.Y > y)) continue;
      const double crossing = from.X + (to.X - from.X) * (y - from.Y) / (to.Y - from.Y);
      // An edge counts for the pixels whose centres lie to its left: one crossing at 10 changes
      // pixels 0 to 9. Edges going down add 1 and those going up take 1 away, so pixels outside
      // the shape end at 0.
      for (int x = 0; x < Side && x + 0.5 < crossing; ++x) windings[x] += to.Y > y ? 1 : -1;
    }
  }
  return windings;
}

std::string CairoCoverage(const TSVGPath& path, const TSVGPen& pen) {
  // Cap and join are passed as the numbers of their enumerators, so reordering those enumerations
  // changes what the script receives. The dashes come last, as their number varies.
  kiv::test::TCommand command{kiv::test::Python,       KIV_TEST_DIR "/cairo_stroke.py",
                              std::to_string(Side),    SVGFormatFloat(pen.Width),
                              std::to_string(pen.Cap), std::to_string(pen.Join)};
  for (const double dash : pen.Dashes) command.push_back(SVGFormatFloat(dash));
  return kiv::test::OutputOf(command, TSVGPathHelper::AsText(path));
}

TEST(Stroke, CoversWhatCairoCovers) {
  // Only Cairo joins the first and last dash of a closed subpath, so these dashes leave a gap there.
  const TSVGPen pens[] = {{8, lcButt, ljMiter}, {8, lcRound, ljRound}, {6, lcSquare, ljBevel, 4, {10, 11}}};
  std::vector<std::string_view> paths;
  for (const auto& measured : MeasuredPaths) paths.push_back(measured.Data);
  paths.push_back("M10 20H70H30M50 40V85V60");  // Turning right back.
  for (const std::string_view data : paths) {
    const TSVGPath path = PathOf(data);
    for (const TSVGPen& pen : pens) {
      TSVGPolyPath flat, dashes, stroke;
      flat.Flatten(path, {}, 0.05);
      // Pens without dashes go through here too, so an empty list has to leave the lines whole.
      dashes.BuildDashes(flat, pen.Dashes, 0);
      stroke.BuildStroke(dashes, pen, 0.05);

      const std::string coverage = CairoCoverage(path, pen);
      int opposite = 0;
      for (int y = 0; y < Side; ++y) {
        const auto windings = WindingsOfRow(stroke, y);
        // Counts flat contradictions alone: Cairo has 0 where the stroke covers the centre, or FF
        // where it does not. Partly covered pixels at the edges may differ. A picture that is too
        // short makes at throw.
        for (int x = 0; x < Side; ++x) opposite += coverage.at(y * Side + x) == (windings[x] ? '\0' : '\xFF');
      }
      EXPECT_EQ(opposite, 0) << data << " with " << pen.ToString();
    }
  }
}

TEST(Stroke, KeepsTheCornerOfAnOutlineThatClosesOnlyWithinRounding) {
  TSVGPolyPath absolute, relative;
  absolute.BuildStroke(Flat("M.1 .1L20.2 5.3V-5.2L.1 .1Z"), {4}, 0);
  // The same triangle in relative steps, whose sums may miss .1 .1 by a rounding error. The tiny
  // edge this leaves before the close must not count as a side, or the corner would be joined
  // wrongly.
  relative.BuildStroke(Flat("m.1 .1l20.1 5.2v-10.5l-20.1 5.3z"), {4}, 0);
  EXPECT_EQ(relative.AsText(), absolute.AsText());
}

TEST(Markers, FollowTheStartTangentOfACurve) {
  const auto vertices = SVGPathVertices(PathOf("M0 0C0 10 10 10 10 0"));
  // The curve leaves towards 0 10 and arrives from 10 10, which is 90 and -90 degrees with y
  // pointing down. The straight line between its ends would give 0 for both.
  EXPECT_DOUBLE_EQ(vertices.at(0).AutoAngle(), 90);
  EXPECT_DOUBLE_EQ(vertices.at(1).AutoAngle(), -90);
}

}  // namespace
}  // namespace kivsvg
