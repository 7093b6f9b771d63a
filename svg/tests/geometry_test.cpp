#include <gtest/gtest.h>

#include <kiv/core/text.h>
#include <kiv/test/process.h>
#include <kivsvg/geom.h>
#include <kivsvg/limits.h>
#include <kivsvg/path.h>

namespace kivsvg {
namespace {

TSVGPath PathOf(std::string_view data) {
  TSVGPath path;
  TSVGPathHelper::TryParse(path, data);
  return path;
}

TSVGPolyPath Flat(std::string_view data) {
  TSVGPolyPath flat;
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
  ASSERT_EQ(lines.size(), 147u);
  for (const std::string_view line : lines) {
    const auto fields = kiv::Split(line, ' ');
    EXPECT_EQ(ColorText(fields[0]), kiv::Concat(fields[1], "ff"));
  }
  EXPECT_EQ(ColorText("rgb(50%,50%,50%)"), "#808080ff");
  EXPECT_EQ(ColorText("RGB( 300 -5 0 )"), "#ff0000ff");
  EXPECT_EQ(ColorText("#f008"), "#ff000088");
  for (const char* text : {"transparent", "#ff000", "rgb(1,2,3,4)"}) EXPECT_EQ(ColorText(text), "invalid");
}

TEST(PathData, IsKeptUpToTheFirstError) {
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

TEST(PathData, TinyArcsStayRoundAndEndExactly) {
  const TSVGPath path = PathOf("M.101 .3A.001 .001 0 1 1 .1 .299");
  EXPECT_EQ(path.CurrentPoint(), (TSVGPoint{.1, .299}));
  EXPECT_NEAR(TSVGPathMetrics(path, 1e-8).TotalLength(), 0.0015 * std::numbers::pi, 1e-5);
}

TEST(PolyPath, DrawingAfterACloseStartsANewSubPath) {
  EXPECT_EQ(Flat("M0 0L10 0L10 10ZL0 20").AsText(), "0 0 10 0 10 10 close\n0 0 0 20\n");
}

TEST(PolyPath, DashesTurnCornersAndAreBounded) {
  const TSVGPolyPath line = Flat("M0 0H10V10");
  TSVGPolyPath result;
  result.BuildDashes(line, std::array{5.0}, -7);
  EXPECT_EQ(result.AsText(), "0 0 2 0\n7 0 10 0 10 2\n10 7 10 10\n");
  for (const double dash : {1e-9, 1e-300}) {
    result.BuildDashes(line, std::array{dash}, 1e300);
    EXPECT_EQ(result.AsText(), line.AsText());
  }
  result.BuildStroke(Flat("M0 0L0 0"), {2e15, lcRound}, 0);
  EXPECT_EQ(result.GetPointCount(0), MaxArcSteps);
}

TEST(Markers, FollowTheStartTangentOfACurve) {
  const auto vertices = SVGPathVertices(PathOf("M0 0C0 10 10 10 10 0"));
  EXPECT_DOUBLE_EQ(vertices.at(0).AutoAngle(), 90);
  EXPECT_DOUBLE_EQ(vertices.at(1).AutoAngle(), -90);
}

}  // namespace
}  // namespace kivsvg
