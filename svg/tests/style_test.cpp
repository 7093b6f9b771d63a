/*
 * Checks how declarations, inheritance and references become computed styles, gradients and
 * expanded use elements. A typical test parses a small document, loads it into its own
 * TSVGStyleResolver and compares the style of one element with a literal. Callbacks for other
 * documents and sheets are set before LoadDocument, which already fetches the imports. Loops, deep
 * nesting and self-importing sheets must come to an end by themselves.
 */
#include <gtest/gtest.h>

#include <kiv/core/format.h>
#include <kivsvg/limits.h>
#include <kivsvg/read.h>
#include <kivsvg/render.h>
#include <kivsvg/style.h>
#include <kivsvg/trace.h>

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
      {"rect{fill:bogus}", "fill='red'", red},
      {"", "style='fill:bogus' fill='red'", red},
      {"rect{fill:blue}", "style='fill:red;fill:nonsense;stroke-width:wide'", red},
      {"rect{fill:blue!important;fill:x!important}", "style='fill:red'", blue},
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
  // A declaration with a bad value drops out before ranking: fill:x!important leaves
  // blue!important standing, which then beats the inline red. In the last case the selector list
  // with ? falls as a whole, while the } in quotes and the ; in brackets end nothing, so fill:red
  // is still read.
  for (const auto& [sheet, attributes, fill] : cases) {
    // The letters a and b are text, which selectors pass over: rect is the second child of g for
    // :nth-child(2), and line+rect matches across the b.
    const auto document = ReadSVGString(
        kiv::Format("<svg><style>%s</style><linearGradient id='g'/><g>a<line/>b<rect id='r' %s/></g></svg>",
                    sheet, attributes));
    TSVGStyleResolver styles;
    styles.LoadDocument(*document);
    EXPECT_EQ(styles.ComputeStyleOf(*document->ElementByID("r")).Fill.ToString(), fill) << sheet;
  }
}

TEST(Cascade, DropsKeywordsThatAPropertyDoesNotTake) {
  const auto styleOf = [](const char* attributes) {
    const auto document = ReadSVGString(kiv::Format("<svg><rect id='r' %s/></svg>", attributes));
    TSVGStyleResolver styles;
    styles.LoadDocument(*document);
    return styles.ComputeStyleOf(*document->ElementByID("r"));
  };
  EXPECT_EQ(styleOf("style='display:bogus' display='none'").Display, sdNone);
  // Unlike bogus, table-cell is a known keyword, so it wins over the attribute and computes to
  // inline. Likewise normal below counts, although it is the initial value.
  EXPECT_EQ(styleOf("style='display:table-cell' display='none'").Display, sdInline);
  EXPECT_EQ(styleOf("style='font-variant:bogus' font-variant='small-caps'").FontVariant, fvSmallCaps);
  EXPECT_EQ(styleOf("style='font-variant:normal' font-variant='small-caps'").FontVariant, fvNormal);
}

TEST(Style, ReadsAndInheritsProperties) {
  // Lengths come out in pixels at 96 to the inch: 3mm is 3 * 96 / 25.4 = 11.338583. Relative ones
  // take the element's own font size, so at 150% of 10px an ex is 7.5, but an inherited 1em of
  // spacing stays at the parent's 10. Keyword sizes step by 1.2: large is 16 * 1.2 = 19.2,
  // xx-small 16 / 1.728 = 9.259259, smaller 32 / 1.2 = 26.666667.
  const struct {
    const char *Parent, *Own, *Expected;
  } cases[] = {
      {"stroke-width:3mm", "", "width=11.338583 "},
      {"font-size:20px", "stroke-width:.5em;stroke-dasharray:1in,10%;stroke-dashoffset:2pt",
       "width=10 cap=butt join=miter miter-limit=4 dashes=[96 10] dash-offset=2.666667"},
      {"font-size:10px;letter-spacing:1em", "font-size:150%;word-spacing:1ex", "word-spacing=7.5"},
      {"font-size:10px;letter-spacing:1em", "font-size:150%;word-spacing:1ex", "letter-spacing=10 "},
      {"fill-opacity:.5", "fill-opacity:20%", "fill-opacity=0.5 "},
      {"", "fill-opacity:7", "fill-opacity=1 "},
      {"opacity:.5", "", "\nopacity=1 "},
      {"opacity:.5", "opacity:inherit", "\nopacity=0.5 "},
      {"fill:red", "fill:url(#missing)", "fill=none "},
      {"fill:red", "fill:url(#missing) blue", "fill=color(#0000ffff)"},
      // Absolute keywords step from medium, the initial size; relative ones from the parent's size.
      {"font-size:2em", "font-size:large", "font-size=19.2"},
      {"font-size:2em", "font-size:xx-small", "font-size=9.259259"},
      {"font-size:2em", "font-size:smaller", "font-size=26.666667"},
      {"font-size:2em", "font-size:stroke", "font-size=32"},
      // The font shorthand sets what it names, and the initial values of what it leaves out.
      {"font-weight:bold;font-style:italic", R"(font: 10px/1.5 "DejaVu Sans")",
       R"(font-family=""DejaVu Sans"" font-size=10px)"},
      {"font-weight:bold;font-style:italic", R"(font: 10px/1.5 "DejaVu Sans")",
       "font-weight=400 font-style=normal"},
      {"", "font: oblique 700 small-caps 3em serif", "font-weight=700 font-style=oblique"},
      {"", "font: oblique 700 small-caps 3em serif", R"(font-family="serif" font-size=48)"},
      {"font-size:20px", "font: bold serif", "font-size=20px clip"},
      {"font-size:20px;font-weight:bold", "font: inherit", "font-weight=700"},
      {"font-weight:bold", "", "font-weight=700"},
      {"mask:url(#m)", "clip-path:url(#c)", R"(clip-path="#c" mask="")"},
  };
  for (const auto& [parent, own, expected] : cases) {
    const auto document = ReadSVGString(kiv::Format("<svg style='%s'><g style='%s'/></svg>", parent, own));
    TSVGStyleResolver styles;
    styles.LoadDocument(*document);
    const std::string style = styles.ComputeStyleOf(*document->Root()->FirstElementChild()).ToString();
    // The expected text is only a part of the style, so its edges matter: the space after
    // opacity=1 rules out longer numbers, and the newline before it keeps fill-opacity from
    // matching.
    EXPECT_TRUE(kiv::Contains(style, expected)) << expected << " is not in\n" << style;
  }
}

TEST(PaintServers, ComeWithWhatTheirOwnDocumentGivesThem) {
  struct TLibrary : ISVGDocumentResolver {
    TSVGDocument* ResolveDocument(std::string_view, std::string_view) override { return Document.get(); }
    std::unique_ptr<TSVGDocument> Document = ReadSVGString(
        "<svg><style>stop{stop-color:red}</style><linearGradient id='g'><stop/></linearGradient>"
        "<pattern id='p' href='#q' width='1'/><pattern id='q' href='#p' width='2' "
        "height='3'><g/></pattern></svg>");
  } library;
  // The outer sheet paints stops blue, so a red stop below proves that the gradient was styled by
  // the sheet of its own document.
  const auto document = ReadSVGString(
      "<svg fill='url(other.svg#g)' stroke='url(other.svg#p)'><style>stop{stop-color:blue}</style></svg>");
  TSVGStyleResolver styles;
  styles.DocumentResolver = &library;
  styles.LoadDocument(*document);
  const TSVGComputedStyle style = styles.ComputeStyleOf(*document->Root());
  ASSERT_TRUE(style.Fill.Server && style.Stroke.Server);

  TSVGGradient gradient;
  style.Fill.Server->GetGradient(gradient);
  EXPECT_EQ(gradient.Stops.at(0).Color.ToString(), "#ff0000ff");
  // The patterns p and q point at each other, so the lookup must end despite the loop. The width 1
  // of p stands against the 2 of q, which supplies the height and the child.
  const TSVGElement& pattern = *styles.ServerElementOf(style.Stroke.Server);
  EXPECT_EQ(pattern.GetAttribute("width"), "1");
  EXPECT_EQ(pattern.GetAttribute("height"), "3");
  EXPECT_EQ(pattern.GetChildCount(), 1);
}

TEST(Gradient, SurvivesLoopsAndOrdersItsStops) {
  const auto document = ReadSVGString(
      "<svg fill='url(#a)'><linearGradient id='a' href='#b'/><radialGradient id='b' href='#a'>"
      "<stop offset='.5'/><stop offset='.2'/><stop offset='120%' stop-color='red'/></radialGradient></svg>");
  TSVGStyleResolver styles;
  styles.LoadDocument(*document);
  TSVGGradient gradient;
  styles.ComputeStyleOf(*document->Root()).Fill.Server->GetGradient(gradient);
  // The linear gradient has no stops and takes those of the radial one without becoming radial. An
  // offset below the one before it is raised to it, so .5, .2 and 120% turn into 0.5, 0.5 and 1.
  EXPECT_EQ(
      gradient.ToString(),
      "linear 0 0 1 0 units=objectBoundingBox spread=pad stops=[0.5:#000000ff 0.5:#000000ff 1:#ff0000ff]");

  // An offset in any unit but a percentage is in error, and counts as 0.
  const auto millimetres = ReadSVGString(
      "<svg fill='url(#a)'><linearGradient id='a'><stop offset='5mm'/><stop "
      "offset='1'/></linearGradient></svg>");
  TSVGStyleResolver millimetreStyles;
  millimetreStyles.LoadDocument(*millimetres);
  // Fills the gradient used above again; two stops are expected, so the three from before must be
  // replaced, not added to.
  millimetreStyles.ComputeStyleOf(*millimetres->Root()).Fill.Server->GetGradient(gradient);
  EXPECT_EQ(gradient.ToString(),
            "linear 0 0 1 0 units=objectBoundingBox spread=pad stops=[0:#000000ff 1:#000000ff]");
}

TEST(Use, LimitsDepthAndBreadth) {
  const auto expand = [](int levels, int breadth) {
    std::string text = "<svg><use id='u' href='#g1' x='10px'/>";
    // Each group holds uses of the next and the last id is a rect, so u starts a chain of `levels`
    // nested uses. With 10 levels of breadth 10 the rect would be copied 10^9 times, which is
    // refused with the same result as a chain of 18.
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

TEST(Use, LeavesIdsWithTheOriginalsFrameAfterFrame) {
  const auto document = ReadSVGString(
      "<svg><symbol id='s'><rect width='1' height='1'/></symbol><use href='#s'/><use href='#s'/></svg>");
  TSVGRenderer renderer;
  TSVGTraceBackend backend;
  for (int frame = 0; frame < 2; ++frame) {
    renderer.Render(*document, backend);
    // If a copy made for a use took over the id, this lookup would find that instead of the
    // symbol.
    EXPECT_EQ(document->ElementByID("s"), document->Root()->FirstElementChild());
  }
}

TEST(Sheets, ImportRelativeToThemselvesWithinABudget) {
  struct TSheets : ISVGStyleSheetResolver {
    std::string ResolveStyleSheet(std::string_view href, std::string_view) override {
      Requests.emplace_back(href);
      if (href == "css/a.css") return "@import url('b.css?w=4;7');";
      if (href == "css/b.css?w=4;7")
        return "@font-face{font-family:'My Font';src:local(x),url(f.woff)} @import 'c.css';";
      // Each c.css imports itself five times over, so nothing but the budget ends the loading.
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
  // Only the url() entry is kept, and as written: no css/ is put before f.woff.
  EXPECT_EQ(styles.GetFontFace(0).Sources, std::vector<std::string>{"f.woff"});
  EXPECT_THROW(styles.GetFontFace(1), ESVGStyle);
}

}  // namespace
}  // namespace kivsvg
