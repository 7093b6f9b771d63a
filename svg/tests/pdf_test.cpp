/*
 * Draws SVG through TSVGPDFBackend and checks the outcome as pixels, as counts of PDF resources
 * and as error messages. For pixels, Viewed turns the backend's file into an image with outside
 * programs, and MeanDifference compares it with what the software renderer makes of the same
 * shapes. The sizes must agree for that, so a point of the page becomes one pixel. The last test
 * calls the backend's frames, layers and clips directly, where the order of calls matters.
 */
#include <kiv/test/process.h>
#include <kivsvg/pdf.h>

#include "rendering.h"

namespace kivsvg::test {
namespace {

// Has the file checked by qpdf and drawn, on white, by Poppler.
kiv::TKivCustomImage Viewed(TSVGPDFBackend& backend) {
  const kiv::test::TTempFolder folder;
  backend.SaveToFile(folder.PathOf("a.pdf"));
  kiv::test::OutputOf({"qpdf", "--check", folder.PathOf("a.pdf")});
  // At 72 dots per inch a point is one pixel. With -singlefile the name gets no page number, so
  // the output is the a.png loaded below.
  kiv::test::OutputOf(
      {"pdftoppm", "-png", "-r", "72", "-singlefile", folder.PathOf("a.pdf"), folder.PathOf("a")});
  kiv::TKivCustomImage image;
  image.LoadFromFile(folder.PathOf("a.png"));
  return image;
}

TEST(PDFBackend, LooksLikeTheSoftwareBackend) {
  std::string manyStops;
  for (int i = 0; i < 40; ++i)
    manyStops += kiv::Format("<stop offset='%d%%' stop-color='rgb(%d,0,99)'/>", i * 2, i * 6);
  // The glyph is 4 by 3 em, 80 by 60 units at size 20. On an 80 unit box a tile is 40 by 40, and
  // its rect from -9 to 21 paints the 21 by 21 in its corner. The last gradient stays open to take
  // manyStops.
  const std::string definitions = kiv::Concat(R"svg(
      <linearGradient id='stops'><stop offset='.2' stop-color='red'/><stop offset='.5' stop-color='lime'/>
        <stop offset='.7' stop-color='blue'/></linearGradient>
      <linearGradient id='reflected' href='#stops' x1='.3' x2='.6' y2='.2' spreadMethod='reflect'/>
      <radialGradient id='rings' href='#stops' r='.4' fx='.45' spreadMethod='repeat'/>
      <radialGradient id='point' href='#stops' r='0'/>
      <linearGradient id='fading' gradientTransform='rotate(30)'><stop/>
        <stop offset='1' stop-color='red' stop-opacity='.1'/></linearGradient>
      <mask id='mask'><circle cx='50' cy='50' r='40' fill='#ccc' stroke='#fff8' stroke-width='20'/></mask>
      <clipPath id='clip'><rect width='40' height='40'/><circle cx='70' cy='70' r='20'/></clipPath>
      <pattern id='tiles' width='.5' height='.5'><rect x='-9' y='-9' width='30' height='30'/></pattern>
      <font><font-face font-family='T' units-per-em='1'/><glyph unicode='a' d='M0 0H4V3z'/></font>
      <linearGradient id='many' x2='.5' spreadMethod='repeat'>)svg",
                                              manyStops, "</linearGradient>");
  const kiv::TKivColor glass = kiv::ColorFromBytes(255, 0, 0, 100);
  const std::string cells[] = {
      "<BOX fill='url(#stops)'/>",
      "<BOX fill='url(#reflected)'/>",
      "<BOX fill='url(#rings)'/>",
      "<BOX fill='url(#point)'/>",
      "<BOX fill='url(#many)'/>",
      "<BOX fill='url(#fading)' fill-opacity='.8' stroke='url(#fading)' stroke-width='8'/>",
      "<path d='M10 50H90' stroke='url(#stops)' stroke-width='30'/>",  // Its box has no height.
      "<BOX mask='url(#mask)' opacity='.9'/>",
      "<BOX clip-path='url(#clip)' fill='red' stroke='blue' stroke-width='10' opacity='.5'/>",
      "<BOX fill='none' stroke='#0008' stroke-width='12' stroke-dasharray='30 20' stroke-linecap='round'/>",
      "<BOX fill='none' stroke='url(#tiles)' stroke-width='16'/>",
      "<text x='10' y='80' font-family='T' font-size='20'>a</text>",
      "<image width='90' height='20' transform='translate(60) rotate(90)' preserveAspectRatio='none' "
      "opacity='.7' href='" +
          DataURI("image/png", Png({glass, glass, glass, glass, glass, glass, glass, kiv::colBlack})) + "'/>",
  };
  std::string content = definitions;
  for (int i = 0; const std::string& cell : cells) {
    // Cell 3 begins at y 300, and the margin of 10 round the box leaves room for half of a stroke.
    content += kiv::Format("<svg y='%d' height='100'>%s</svg>", 100 * i++,
                           kiv::ReplaceAll(cell, "<BOX", "<rect x='10' y='10' width='80' height='80'"));
  }
  const auto document = ReadSVGString(Svg(100, 100 * std::ssize(cells), content));

  TSVGFileImageResolver images;
  TSVGRenderer renderer;
  renderer.Images = &images;
  TSVGSoftBackend soft;
  TSVGPDFBackend pdf;
  constexpr int Side = 400;  // Large enough for the two ways of smoothing edges not to matter.
  renderer.RenderToSize(*document, soft, Side, Side * std::ssize(cells));
  renderer.RenderToSize(*document, pdf, Side, Side * std::ssize(cells));
  const kiv::TKivCustomImage viewed = Viewed(pdf);
  ASSERT_EQ(viewed.Size(), soft.Target().Size());
  for (size_t i = 0; i < std::size(cells); ++i) {
    const auto cellOf = [&](const kiv::TKivCustomImage& image) {
      kiv::TKivCustomImage cell(Side, Side);
      // Rows follow each other in memory and the image is exactly Side wide, so Side * Side pixels
      // from row Side * i on are cell i.
      std::copy_n(image.Row(Side * i).data(), Side * Side, cell.Pixels().begin());
      return cell;
    };
    EXPECT_LT(MeanDifference(cellOf(viewed), cellOf(soft.Target())), 1.5) << cells[i];
  }
}

// Each page needs two patterns: g, shared by the rect and its use, and G. Two pages make four;
// without sharing there would be six, and with case ignored two.
TEST(PDFBackend, SharesResourcesWithinAPageButNotAcrossCase) {
  const auto document = ReadSVGString(Svg(9, 9, R"svg(
      <linearGradient id='g'><stop/></linearGradient><linearGradient id='G'><stop stop-color='red'/></linearGradient>
      <rect id='r' width='1' height='1' fill='url(#g)'/><use href='#r'/><rect width='1' height='1' fill='url(#G)'/>)svg"));
  kiv::TPDFDocument target;
  TSVGPDFBackend backend;
  backend.SetTarget(&target);
  backend.SetScale(2);
  // A scale of 0 leaves the 2 in force: the page is 9 * 2 = 18 wide.
  backend.SetScale(0);
  RenderSVGDocument(*document, backend);
  RenderSVGDocument(*document, backend);
  EXPECT_EQ(target.ResourceCount(kiv::prkPattern), 4);
  EXPECT_EQ(target.ResourceCount(kiv::prkGraphicsState), 0);
  EXPECT_EQ(target.Page(1).Paper().Width, 18);
}

TEST(PDFBackend, RefusesMisuseAndClosesWhatIsLeftOpen) {
  TSVGPDFBackend backend;
  EXPECT_EQ(MessageOf<ESVGPDF>([&] { backend.PopClip(); }), "The PDF backend has no frame to pop a clip in.");
  // The height of 0 still has to give a page one point high, since MeanDifference returns 255 for
  // unequal sizes.
  backend.BeginFrame(2, 0);
  EXPECT_THROW(backend.SetTarget(nullptr), ESVGPDF);
  EXPECT_EQ(MessageOf<ESVGPDF>([&] { backend.PopLayer(); }), "The PDF backend has no layer to pop.");
  backend.PushClip(PathOf("M1 0h1v1H1z"), {}, frNonZero);
  // The clip now lies under a layer, so PopClip finds none within it.
  backend.PushLayer({}, 1, true);
  EXPECT_EQ(MessageOf<ESVGPDF>([&] { backend.PopClip(); }), "The PDF backend has no clip to pop.");
  EXPECT_EQ(MessageOf<ESVGPDF>([&] { backend.PopLayerAsMask(mmAlpha); }), "A mask needs a layer under it.");
  backend.PushLayer({}, 0.5, true);
  backend.FillPath(PathOf("M0 0h2v1H0z"), {}, TSVGPaint::CreateColor(TSVGColor::Black()), frNonZero, 1);
  backend.PushClip({}, {}, frNonZero);
  backend.FillPath(PathOf("M0 0h2v1H0z"), {}, TSVGPaint::CreateColor(TSVGColor::Black()), frNonZero, 1);
  // Two clips and two layers are still open when the file is saved. The first clip keeps x from 1
  // to 2 and the second layer halves the black, hence one grey square on the right.
  EXPECT_LT(
      MeanDifference(Viewed(backend), Draw(Svg(2, 1, "<rect x='1' width='1' height='1' opacity='.5'/>"))), 1);
}

}  // namespace
}  // namespace kivsvg::test
