#include <gtest/gtest.h>

#include <kiv/core/format.h>
#include <kivsvg/limits.h>
#include <kivsvg/read.h>
#include <kivsvg/style.h>

namespace kivsvg {
namespace {

TEST(Cascade, RanksDeclarations) {
  const std::string red = "color(#ff0000ff)", blue = "color(#0000ffff)", black = "color(#000000ff)";
  const struct {
    const char* Sheet;
    const char* Attributes;
    std::string Fill;
  } cases[] = {
      {"", "fill='currentColor' color='red'", red},
      {"rect{FILL:blue}", "fill='red'", blue},
      {"rect{fill:bogus}", "fill='red'", black},
      {".c{fill:red} rect{fill:blue}", "class='b c'", red},
      {"#r{fill:red} .c{fill:blue}", "class='c'", red},
      {"#r{fill:blue}", "style='fill:/**/red'", red},
      {"*{fill:red ! important} #r{fill:blue}", "", red},
      {"g>:nth-child(2):not([x^='1']){fill:red}", "x='21'", red},
      {"svg line+rect:last-of-type{fill:red} svg>rect, rect~*{fill:blue}", "", red},
      {"rect{fill:url(#g)}", "style='fill:red'", red},
      {"*{fill:url(#g)}", "", "server(linear-gradient \"g\")"},
      {"@media x{rect{fill:blue}} rect,?{fill:blue} rect{a:'}';;[;];fill:red", "", red},
  };
  for (const auto& [sheet, attributes, fill] : cases) {
    const auto document = ReadSVGString(
        kiv::Format("<svg><style>%s</style><linearGradient id='g'/><g>a<line/>b<rect id='r' %s/></g></svg>",
                    sheet, attributes));
    TSVGStyleResolver styles;
    styles.LoadDocument(*document);
    EXPECT_EQ(styles.ComputeStyleOf(*document->ElementByID("r")).Fill.ToString(), fill) << sheet;
  }
}

TEST(Gradient, SurvivesLoopsAndOrdersItsStops) {
  const auto document = ReadSVGString(
      "<svg fill='url(#a)'><linearGradient id='a' href='#b'/><radialGradient id='b' href='#a'>"
      "<stop offset='.5'/><stop offset='.2'/><stop offset='120%' stop-color='red'/></radialGradient></svg>");
  TSVGStyleResolver styles;
  styles.LoadDocument(*document);
  TSVGGradient gradient;
  styles.ComputeStyleOf(*document->Root()).Fill.Server->GetGradient(gradient);
  EXPECT_EQ(
      gradient.ToString(),
      "linear 0 0 1 0 units=objectBoundingBox spread=pad stops=[0.5:#000000ff 0.5:#000000ff 1:#ff0000ff]");
}

TEST(Use, LimitsDepthAndBreadth) {
  const auto expand = [](int levels, int breadth) {
    std::string text = "<svg><use id='u' href='#g1' x='10px'/>";
    for (int level = 1; level < levels; ++level) {
      text += kiv::Format("<g id='g%d'>", level);
      for (int i = 0; i < breadth; ++i) text += kiv::Format("<use href='#g%d'/>", level + 1);
      text += "</g>";
    }
    const auto document = ReadSVGString(text + kiv::Format("<rect id='g%d'/></svg>", levels));
    std::unique_ptr<TSVGElement> group;
    const TSVGUseResult result = TSVGUseExpander(*document).Expand(*document->ElementByID("u"), group);
    EXPECT_EQ(group ? group->GetAttribute("transform") : "", result == urOK ? "translate(10,0)" : "");
    return result;
  };
  EXPECT_EQ(expand(17, 1), urOK);
  EXPECT_EQ(expand(18, 1), urTooDeep);
  EXPECT_EQ(expand(10, 10), urTooDeep);
}

TEST(Sheets, ImportRelativeToThemselvesWithinABudget) {
  struct TSheets : ISVGStyleSheetResolver {
    std::string ResolveStyleSheet(std::string_view href, std::string_view) override {
      Requests.emplace_back(href);
      if (href == "css/a.css") return "@import url(b.css);";
      if (href == "css/b.css")
        return "@font-face{font-family:'My Font';src:local(x),url(f.woff)} @import 'c.css';";
      return "@import 'c.css';@import 'c.css';@import 'c.css';@import 'c.css';@import 'c.css';";
    }
    std::vector<std::string> Requests;
  } sheets;
  const auto document = ReadSVGString("<?xml-stylesheet href='css/a.css'?><svg/>");
  TSVGStyleResolver styles;
  styles.StyleSheetResolver = &sheets;
  styles.LoadDocument(*document);
  ASSERT_EQ(sheets.Requests.size(), MaxImports);
  EXPECT_EQ(sheets.Requests[2], "css/c.css");
  EXPECT_EQ(styles.GetFontFace(0).Family, "My Font");
  EXPECT_EQ(styles.GetFontFace(0).Sources, std::vector<std::string>{"f.woff"});
  EXPECT_THROW(styles.GetFontFace(1), ESVGStyle);
}

}  // namespace
}  // namespace kivsvg
