// Other files, and documents that try to do harm.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include <kiv/core/encoding.h>
#include <kiv/test/tempfolder.h>
#include <kivsvg/freetype.h>

#include "rendering.h"

namespace kivsvg::test {
namespace {

// Joins one renderer to resolvers that read from a temporary folder. The renderer holds plain
// pointers to the members beside it, so it is declared last and destroyed first. The resolvers
// live as long as the test, so what they remember carries over from one drawing to the next.
struct References : testing::Test {
  References() {
    Renderer.Images = &Images;
    Renderer.Documents = &Documents;
    Renderer.StyleSheets = &StyleSheets;
    Renderer.FontFiles = &FontFiles;
    Renderer.Fonts = &Fonts;
  }

  // The drawing is always main.svg in the folder's root, which is where its relative references
  // start. A second call overwrites the file.
  std::string DrawFile(std::string_view svg) {
    TSVGSoftBackend backend;
    Renderer.Render(*ReadSVGFile(Folder.Write("main.svg", svg)), backend);
    return Letters(backend.Target());
  }

  kiv::test::TTempFolder Folder;
  TSVGFileImageResolver Images;
  TSVGFileDocumentResolver Documents;
  TSVGFileStyleSheetResolver StyleSheets;
  TSVGFileFontResolver FontFiles;
  TSVGFreeTypeProvider Fonts;
  TSVGRenderer Renderer;
};

TEST_F(References, EachDocumentKeepsItsOwnIdsSheetsAndDirectory) {
  Documents.ReadableFolder = Folder.Path();  // sub/b.svg refers back to ../main.svg.
  Folder.Write("A.svg", "<?xml-stylesheet href='a.css'?><svg><rect id='r' width='1' height='1'/></svg>");
  Folder.Write("a.css", "rect {fill: red}");
  Folder.Write("a.svg", R"svg(<svg><linearGradient id='g'><stop stop-color='lime'/></linearGradient>
      <rect id='r' width='1' height='1' fill='url(#g)'/><use id='u' href='#r'/></svg>)svg");
  Folder.Write("sub/white.png", Png({kiv::colWhite}));
  // The names c, g and r also exist in main.svg, with other contents: an empty clip, a gradient
  // without stops and a black rect 8 wide. If an id were looked up in the wrong document, pixels
  // would vanish or turn black. The symbol is stretched to 2 wide and the clip cuts it back to 1.
  Folder.Write("sub/b.svg", R"svg(<svg>
      <clipPath id='c'><rect width='1' height='1'/></clipPath>
      <symbol id='s' viewBox='0 0 1 1' preserveAspectRatio='none'><rect width='1' height='1' fill='blue'/></symbol>
      <defs><g id='r'><use href='#s' width='2' height='1'/></g></defs>
      <use href='#r' clip-path='url(#c)'/>
      <image id='i' x='2' width='1' height='1' href='white.png'/>
      <use href='../main.svg#r'/><image width='9' height='1' href='b.svg'/></svg>)svg");
  // Pixel 0 is red from a.css, 1 lime through the gradient in a.svg, and 2 the picture beside
  // b.svg. From 4 on, b.svg is drawn as an image at half opacity: blue at 4 and white at 4 + 2 =
  // 6. Its references to main.svg and to itself close a circle and add nothing, so 5 and 7 stay
  // clear.
  EXPECT_EQ(DrawFile(Svg(8, 1, R"svg(
      <defs><rect id='r' width='8' height='1'/><clipPath id='c'/><linearGradient id='g'/></defs>
      <use href='A.svg#r'/><use href='a.svg#u' x='1px'/><use href='sub/b.svg#i'/>
      <image x='4' width='4' height='1' href='sub/b.svg' opacity='.5'/>)svg")),
            "RGW.b.w.");
  // A.svg, a.svg, sub/b.svg and main.svg are loaded once each, although b.svg is named several
  // times. Names that differ in case alone are different files.
  EXPECT_EQ(Documents.LoadCount(), 4);
}

TEST_F(References, PaintsInAnotherDocumentsSheetsAndResourcesAreItsOwn) {
  Folder.Write("b.svg", R"svg(<svg><style>.styled {fill: url(#g)}</style>
      <linearGradient id='g'><stop stop-color='lime'/></linearGradient>
      <linearGradient id='white'><stop stop-color='white'/></linearGradient>
      <rect id='r' class='styled' width='1' height='1'/>
      <pattern id='p' width='1' height='1'><rect width='1' height='1' fill='url(#g)'/></pattern>
      <pattern id='derived' href='#p'/>
      <marker id='k'><rect width='1' height='1' fill='url(#g)'/></marker>
      <mask id='m'><rect width='9' height='1' fill='url(#white)'/></mask></svg>)svg");
  // The drawing has a red gradient that is also called g, so an R would betray a lookup in the
  // wrong document. The path has no area and no stroke; pixel 3 comes from the marker at its end
  // alone. Pixel 4 keeps its blue because the mask is white there.
  EXPECT_EQ(DrawFile(Svg(5, 1, R"svg(<linearGradient id='g'><stop stop-color='red'/></linearGradient>
      <use href='b.svg#r'/>
      <rect x='1' width='1' height='1' fill='url(b.svg#p)'/>
      <rect x='2' width='1' height='1' fill='url(b.svg#derived)'/>
      <path d='M0 0H3' marker-end='url(b.svg#k)'/>
      <rect x='4' width='1' height='1' fill='blue' mask='url(b.svg#m)'/>)svg")),
            "GGGGB");
}

// A paint that names another document by a relative name, in an attribute or in CSS, finds it beside the
// document in which it was written.
TEST_F(References, APaintNamesDocumentsBesideItsOwn) {
  const std::string gradient = "<svg><linearGradient id='g'><stop stop-color='%s'/></linearGradient></svg>";
  Folder.Write("g.svg", kiv::Format(gradient, "red"));
  Folder.Write("sub/g.svg", kiv::Format(gradient, "lime"));
  Folder.Write("sub/a.svg", R"svg(<svg><style>.b {fill: url(g.svg#g)}</style>
      <rect id='a' width='1' height='1' fill='url(g.svg#g)'/><rect id='b' class='b' width='1' height='1'/></svg>)svg");
  // Both shapes from sub/a.svg, one with an attribute and one with a class, get the lime of
  // sub/g.svg. The drawing's own rect uses the very same url and gets the red of g.svg.
  EXPECT_EQ(DrawFile(Svg(3, 1, R"svg(<use href='sub/a.svg#a'/><use x='1' href='sub/a.svg#b'/>
      <rect x='2' width='1' height='1' fill='url(g.svg#g)'/>)svg")),
            "GGR");
}

TEST_F(References, EmbeddedDocumentsKeepTheirGradientsApart) {
  // The two documents use the same id and have no file name to tell them apart. Gradients kept by
  // id alone would make both pixels red.
  const auto image = [](int x, const char* color) {
    const std::string svg =
        kiv::Format(R"svg(<svg><linearGradient id='g'><stop stop-color='%s'/></linearGradient>
        <rect width='1' height='1' fill='url(#g)'/></svg>)svg",
                    color);
    return kiv::Format("<image x='%d' width='1' height='1' href='%s'/>", x, DataURI("image/svg+xml", svg));
  };
  EXPECT_EQ(DrawFile(Svg(2, 1, image(0, "red") + image(1, "blue"))), "RB");
}

TEST_F(References, AChainOfUsesEndsAfterTwoDocuments) {
  // Each file draws a black pixel and then the next file one pixel further right. Followed to the
  // end, the chain would give KKKK; 4.svg need not exist, because the chain stops long before it.
  for (int i = 0; i < 4; ++i) {
    Folder.Write(
        kiv::Format("%d.svg", i),
        kiv::Format("<svg><g id='g'><rect width='1' height='1'/><use x='1' href='%d.svg#g'/></g></svg>",
                    i + 1));
  }
  EXPECT_EQ(DrawFile(Svg(4, 1, "<use href='0.svg#g'/>")), "KK..");
}

TEST_F(References, FontsComeFromOtherDocuments) {
  Folder.Write("font.svg",
               "<svg><font id='f' horiz-adv-x='1000'><glyph unicode='a' d='M0 0H1000V1000H0z'/>"
               "<glyph unicode='b' d='M0 0H1000V1000H0z'/></font></svg>");
  // The font has a glyph for b, but the range admits U+61 alone, which is a, so the middle pixel
  // stays clear. A glyph is a square of 1000 units, one em, and so one pixel at size 1. It stands
  // on the baseline at y 1 and fills the row above.
  EXPECT_EQ(DrawFile(Svg(3, 1, R"svg(<font-face font-family='Far' unicode-range='U+61'>
      <font-face-src><font-face-uri href='font.svg#f'/></font-face-src></font-face>
      <text x='0 1 2' y='1' font-size='1' font-family='Far'>aba</text>)svg")),
            "K.K");
}

TEST_F(References, ResolversRememberFailuresButNotAbsences) {
  const std::string base = Folder.PathOf("main.svg");
  Folder.Write("bad.svg", "<svg");
  // The second round has to be answered from memory, as the count of 1 shows.
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(Documents.ResolveDocument("bad.svg", base));
  EXPECT_EQ(Documents.LoadCount(), 1);
  EXPECT_FALSE(Documents.ResolveDocument("late.svg", base));
  // The file did not exist a moment ago. Folder.Write creates it while the argument is built,
  // before the resolver runs, so a remembered absence would fail here.
  EXPECT_TRUE(Documents.ResolveDocument("file://" + Folder.Write("late.svg", "<svg/>"), base));

  // The file is empty: resolving gives a path and does not need a font that can be read.
  const std::string spare = Folder.Write("spare/a.ttf", "");
  FontFiles.FontDirectory = Folder.PathOf("spare");
  FontFiles.OnFontFileNeeded = [&](auto&, std::string_view url, auto, std::string& file) {
    file = url == "known" ? spare : "absent";
  };
  // There is no fonts folder beside main.svg. The file is found by its bare name in FontDirectory.
  EXPECT_EQ(FontFiles.ResolveFontFile("fonts/a.ttf", base), spare);
  EXPECT_EQ(FontFiles.ResolveFontFile("known", base), spare);
  // The host's answer for "other" is a file that does not exist, which counts as no answer. A
  // blank url gives an empty result as well.
  EXPECT_EQ(FontFiles.ResolveFontFile("other", base) + FontFiles.ResolveFontFile(" ", base), "");
  EXPECT_EQ(FontFiles.RequestCount(), 3);
}

TEST_F(References, ADocumentReadsOnlyBelowItsFolderUnlessTheHostWidensIt) {
  Folder.Write("secret/white.png", Png({kiv::colWhite}));
  Folder.Write("secret/green.css", ".five {fill: lime}");
  Folder.Write("secret/shape.svg", "<svg><rect id='r' width='1' height='1' fill='blue'/></svg>");
  const std::string secret = Folder.PathOf("secret");
  // Each pixel tries another way out of doc: a relative path, an absolute one, a file URL, a
  // symbolic link, a use, an imported sheet, xml:base and dots written as percent escapes. Format
  // turns %%2E into %2E, which decodes to a dot. Writing the file also creates doc, which the link
  // below needs.
  const std::string document = Folder.Write("doc/main.svg", Svg(8, 1,
                                                                kiv::Format(R"svg(
      <style>@import url(file://%s/green.css);</style>
      <image width='1' height='1' href='../secret/white.png'/>
      <image x='1' width='1' height='1' href='%s/white.png'/>
      <image x='2' width='1' height='1' href='file://%s/white.png'/>
      <image x='3' width='1' height='1' href='link/white.png'/>
      <use href='../secret/shape.svg#r' x='4'/>
      <rect class='five' x='5' width='1' height='1' fill='red'/>
      <image xml:base='%s/' x='6' width='1' height='1' href='white.png'/>
      <image x='7' width='1' height='1' href='%%2E%%2e/secret/white.png'/>)svg",
                                                                            secret, secret, secret, secret)));
  // By its name the link lies in the drawing's folder, so a comparison of names would let it pass.
  // Where it leads has to decide.
  std::filesystem::create_directory_symlink(secret, Folder.PathOf("doc/link"));
  Folder.Write("secret/a.ttf", "");
  // The backend is new for each drawing, but the renderer and its resolvers are the same, so the
  // second drawing meets whatever the first left in them.
  const auto draw = [&] {
    TSVGSoftBackend backend;
    Renderer.Render(*ReadSVGFile(document), backend);
    return Letters(backend.Target());
  };

  // The fifth rect is drawn either way: red from its attribute while the sheet is refused, lime
  // once the sheet is read, since a style rule beats an attribute.
  EXPECT_EQ(draw(), ".....R..");
  EXPECT_EQ(FontFiles.ResolveFontFile("../secret/a.ttf", document), "");

  // The host widens it for each resolver. The failures before were not remembered.
  Images.ReadableFolder = Documents.ReadableFolder = StyleSheets.ReadableFolder = secret;
  FontFiles.ReadableFolder = secret;
  EXPECT_EQ(draw(), "WWWWBGWW");
  // The path comes back without the "..", as the plain place of the file.
  EXPECT_EQ(FontFiles.ResolveFontFile("../secret/a.ttf", document), secret + "/a.ttf");
}

// The current directory holds a red picture, the drawing's folder a white one and a blue shape.
TEST_F(References, ADocumentGivenAsDataReadsWhereItsHolderDoes) {
  Folder.Write("white.png", Png({{0xFFFF, 0, 0, kiv::AlphaOpaque}}));
  Folder.Write("doc/white.png", Png({kiv::colWhite}));
  Folder.Write("doc/b.svg", "<svg><rect id='r' width='1' height='1' fill='blue'/></svg>");
  Folder.Write("five.css", ".five {fill: red}");
  Folder.Write("doc/five.css", ".five {fill: lime}");
  // A document in a document in the drawing: the folder has to be handed down through two levels
  // of data that have no place of their own.
  const std::string inner =
      DataURI("image/svg+xml", "<svg><image width='1' height='1' href='white.png'/></svg>");
  // Its pixels are an image, a use, the inner document, a filter's image and a rect styled by an
  // imported sheet. Seen from doc they are W, B, W, W and G; seen from the current directory there
  // would be red ones or gaps.
  const std::string data = DataURI("image/svg+xml", kiv::Format(R"svg(<svg>
      <image width='1' height='1' href='white.png'/><use x='1' href='b.svg#r'/>
      <image x='2' width='1' height='1' href='%s'/>
      <filter id='f' x='3' y='0' width='1' height='1' filterUnits='userSpaceOnUse'>
        <feImage href='white.png'/></filter><rect x='3' width='1' height='1' filter='url(#f)'/>
      <style>@import url(five.css);</style><rect class='five' x='4' width='1' height='1'/></svg>)svg",
                                                                inner));
  // Paints, masks, filters and markers that name a document of their own.
  const std::string pattern =
      DataURI("image/svg+xml", R"svg(<svg><pattern id='p' patternUnits='userSpaceOnUse'
      width='9' height='1'><image width='9' height='1' preserveAspectRatio='none' href='white.png'/></pattern>
      <mask id='m' maskUnits='userSpaceOnUse' x='0' y='0' width='9' height='1'>
        <image width='9' height='1' preserveAspectRatio='none' href='white.png'/></mask>
      <filter id='f' filterUnits='userSpaceOnUse' x='9' y='0' width='1' height='1'><feImage href='white.png'/>
      </filter><marker id='k' markerUnits='userSpaceOnUse' markerWidth='1' markerHeight='1' overflow='visible'>
        <image width='1' height='1' href='white.png'/></marker></svg>)svg");
  // The arguments follow the order of the %s marks, and the style comes first. The substr(5) drops
  // "data:" so that the same data can follow the scheme in capitals.
  const std::string document = Folder.Write(
      "doc/main.svg", Svg(11, 1,
                          kiv::Format(R"svg(<style>.six {stroke: url(%s#p)}</style>
      <image width='5' height='1' href='%s'/><rect x='5' width='1' height='1' fill='url(%s#p)'/>
      <path class='six' d='M6 .5H7'/><rect x='7' width='1' height='1' fill='url(DATA:%s#p)'/>
      <rect x='8' width='1' height='1' fill='lime' mask='url(%s#m)'/>
      <rect x='9' width='1' height='1' filter='url(%s#f)'/><path d='M10 0h.5' marker-start='url(%s#k)'/>)svg",
                                      pattern, data, pattern, pattern.substr(5), pattern, pattern, pattern)));
  // The current directory belongs to the whole process. The destructor puts it back however the
  // test ends, and does so before the fixture's folder goes. Before is set when inFolder is made,
  // so that has to precede the change of directory.
  struct TInFolder {
    const std::filesystem::path Before = std::filesystem::current_path();
    ~TInFolder() { std::filesystem::current_path(Before); }
  } inFolder;
  std::filesystem::current_path(Folder.Path());
  TSVGSoftBackend backend;
  Renderer.Render(*ReadSVGFile(document), backend);
  // Pixels 0 to 4 are the embedded document. Then come the pattern as fill, as stroke and with the
  // scheme in capitals, the mask, the filter and the marker. The mask's picture is white, so the
  // rect at 8 stays lime; a red one would let less light through.
  EXPECT_EQ(Letters(backend.Target()), "WBWWGWWWGWW");
}

// A reference is a URI, whatever the case of its scheme; data without a media type may still be SVG.
TEST_F(References, HrefsAreDecodedAndDataMayNameNoType) {
  Folder.Write("my picture.png", Png({kiv::colWhite}));
  const std::string svg = "<svg><rect width='1' height='1' fill='blue'/></svg>";
  // Untyped data that is no SVG is still an image.
  EXPECT_EQ(DrawFile(Svg(5, 1,
                         kiv::Format(R"svg(<image width='1' height='1' href='my%%20picture.png'/>
      <image x='1' width='1' height='1' href='DATA:%s'/>
      <image x='2' width='1' height='1' href='data:;base64,%s'/>
      <image x='3' width='1' height='1' href='data:,%s'/>
      <image x='4' width='1' height='1' href='data:;base64,%s'/>)svg",
                                     DataURI("image/png", Png({kiv::colWhite})).substr(5),
                                     kiv::EncodeBase64(kiv::AsBytes(svg)),
                                     kiv::ReplaceAll(kiv::ReplaceAll(svg, "<", "%3C"), "'", "%27"),
                                     kiv::EncodeBase64(kiv::AsBytes(Png({kiv::colWhite})))))),
            "WWBBW");
}

// Another process turns a link in the drawing's folder to a folder outside and back, as fast as it can.
TEST_F(References, ALinkSwappedInAfterTheCheckLeadsNowhere) {
  Folder.Write("outside/a.png", Png({kiv::colBlack}));
  Folder.Write("outside/a.css", "outside");
  Folder.Write("doc/real/a.png", Png({kiv::colWhite}));
  Folder.Write("doc/real/a.css", "inside");
  const std::string document = Folder.PathOf("doc/main.svg"), link = Folder.PathOf("doc/pics");
  const std::string spare = link + ".new", outside = Folder.PathOf("outside");
  // The target is relative to the link's own folder, so "real" means doc/real.
  ASSERT_EQ(symlink("real", link.c_str()), 0);
  const pid_t flipper = fork();
  ASSERT_GE(flipper, 0);
  if (flipper == 0) {
    for (;;) {
      for (const char* target : {outside.c_str(), "real"}) {
        // The new link is made under a spare name and renamed over the old one. A rename replaces
        // in one step, so the parent finds the link in one state or the other and never missing.
        // It also frees the spare name for the next turn.
        if (symlink(target, spare.c_str()) != 0 || rename(spare.c_str(), link.c_str()) != 0) _exit(1);
      }
    }
  }
  int inside = 0, leaked = 0;
  for (int i = 0; i < 2000; ++i) {
    // A new resolver for each round has nothing remembered, so each round reads through the link
    // again.
    TSVGFileImageResolver images;
    const ISVGImageSource* const image = images.ResolveImage("pics/a.png", document);
    // The picture outside is black and the one inside white, so the red channel tells them apart.
    // No image is a fair answer too, when the link pointed outside at the time.
    if (image) ++(image->GetPixel(0, 0).Red == 0 ? leaked : inside);
    const std::string sheet = TSVGFileStyleSheetResolver().ResolveStyleSheet("pics/a.css", document);
    if (sheet == "outside") ++leaked;
  }
  // The child loops without end, so it has to be killed, and waitpid then collects it.
  kill(flipper, SIGKILL);
  waitpid(flipper, nullptr, 0);
  EXPECT_EQ(leaked, 0);
  // Without this, a resolver that refused everything would pass.
  EXPECT_GT(inside, 0);
}

// A count of zero or less gives an empty string.
std::string Repeated(std::string_view text, int count) {
  std::string result;
  while (count-- > 0) result += text;
  return result;
}

// Thirty levels, each of which refers to the next ten times. The first is l0.
std::string Bomb(std::string_view levelPattern, std::string_view referencePattern) {
  std::string svg;
  // Level i names level i + 1, so l29 names l30, which is not made here; a caller that needs it
  // adds it. Followed in full, l0 would reach l30 10^30 times.
  for (int i = 0; i < 30; ++i)
    svg += kiv::Format(levelPattern, i, Repeated(kiv::Format(referencePattern, i + 1), 10));
  return svg;
}

TEST(PixelEffort, EachLayerClipFilterResultAndTileCostsItsArea) {
  const auto nested = [](int depth, std::string_view group) {
    return Repeated(group, depth) + "<rect width='10' height='10' fill='lime'/>" + Repeated("</g>", depth);
  };
  const auto flood = [](int primitives) {
    return "<filter id='f' x='0' y='0' width='1' height='1'>" +
           Repeated("<feFlood flood-color='lime'/>", primitives) +
           "</filter><rect width='10' height='10' filter='url(#f)'/>";
  };
  // The default of 16 layers allows 16 * 100 = 1600 pixels. Beyond the limit the backend throws
  // ESVGSoft, so a return means that the drawing was paid for.
  const auto drawn = [](const std::string& content, size_t layers = 16) {
    TSVGSoftBackend backend;
    backend.SetPixelEffortLimit(layers * 10 * 10);  // As if each of the layers covered the frame.
    TSVGRenderer renderer;
    renderer.Render(*ReadSVGString(Svg(10, 10, content)), backend);
    return Letters(backend.Target());
  };
  // Filter kernels are charged by their time: a weight takes about as long as laying four pixels, an octave
  // 64 and an input of a merge nine.
  const auto filtered = [](std::string_view primitive) {
    return kiv::Concat("<filter id='f' x='0' y='0' width='1' height='1'>", primitive,
                       "</filter><rect width='10' height='10' filter='url(#f)'/>");
  };
  const auto convolution = [&](int order) {
    return filtered(kiv::Format("<feConvolveMatrix order='%d' kernelMatrix='%s'/>", order,
                                Repeated("1 ", order * order)));
  };
  const auto turbulence = [&](int octaves) {
    return filtered(kiv::Format("<feTurbulence baseFrequency='.1' numOctaves='%d'/>", octaves));
  };
  const auto merge = [&](int inputs) {
    return filtered(kiv::Concat("<feMerge>", Repeated("<feMergeNode/>", inputs), "</feMerge>"));
  };
  // In layers of the frame, 4 by 4 weights cost 16 * 4 = 64, one octave 64 and ten inputs 90, all
  // under 114.
  for (const std::string& content : {convolution(4), turbulence(1), merge(10)})
    EXPECT_NO_THROW(drawn(content, 114)) << content;
  // Two octaves cost 128 and fourteen inputs 126. The 25 weights cost 100, and the rest of the
  // filter's work takes them over 114.
  for (const std::string& content : {convolution(5), turbulence(2), merge(14)})
    EXPECT_THROW(drawn(content, 114), ESVGSoft) << content;
  std::string green = Repeated("GGGGGGGGGG/", 10);
  // Letters puts a slash between rows but none after the last.
  green.pop_back();
  // Laying a layer on another takes about as long as laying eight pixels of a fill.
  EXPECT_EQ(drawn(nested(10, "<g opacity='0.99'>"), 40), drawn(nested(1, "<g opacity='0.904'>")));
  EXPECT_EQ(drawn(flood(8), 40), green);
  // Twenty opaque fills cost about as much as 20 / 8 = 2.5 layers and pass under the default of
  // 16. The same rects at half opacity are among the refused below.
  EXPECT_EQ(drawn(Repeated("<rect width='10' height='10' fill='lime'/>", 20)), green);
  // Each of these has to exceed 16 layers by itself. For the kernels the figures are 9 * 4 = 36
  // for the weights, 64 for the octave and 8 * 9 = 72 for the merge.
  const std::string refused[] = {
      nested(250, "<g opacity='0.99'>"),
      "<mask id='m'><rect width='10' height='10' fill='white'/></mask>" + nested(20, "<g mask='url(#m)'>"),
      "<clipPath id='c'><circle cx='5' cy='5' r='5'/></clipPath>" + nested(20, "<g clip-path='url(#c)'>"),
      flood(20),
      // Work that lays no layer: weights, octaves, inputs of a merge, long edges and fills.
      convolution(3),
      turbulence(1),
      merge(8),
      // Primitives by their time on each pixel.
      filtered("<feGaussianBlur stdDeviation='1'/>"),
      filtered(Repeated("<feColorMatrix type='hueRotate'/>", 2)),
      "<path d='M0 0" + Repeated("L10 10L0 10L10 0", 50) + "'/>",
      Repeated("<rect width='10' height='10' fill='lime' fill-opacity='.5'/>", 20),
      // A speck of many points, and the outline of a stroke.
      "<path d='M5 5" + Repeated("l.001 0l0 .001", 200) + "'/>",
      "<path d='M5 5" + Repeated("l.01 0l0 .01", 20) +
          "' fill='none' stroke='black' stroke-width='.01' "
          "stroke-linejoin='round'/>",
  };
  for (const std::string& content : refused) EXPECT_THROW(drawn(content), ESVGSoft) << content.substr(0, 80);

  // The renderer pays for the tile of a pattern by its area, once: these are 16 of 64 by 64 pixels, 16 of 4
  // by 4 and one of 256 by 256, with the same elements.
  const auto tiles = [](int side, int count) {
    return kiv::Format(
        "<pattern id='p' width='%d' height='%d' patternUnits='userSpaceOnUse'><rect width='%d' height='%d' "
        "fill='lime'/></pattern><rect width='%d' height='%d' fill='url(#p)'/>",
        side, side, side, side, side * count, side * count);
  };
  // The renderer's own limit leaves out what it cannot pay for instead of throwing, so the bottom
  // right pixel tells whether the pattern was drawn.
  const auto lastPixel = [](const std::string& content, int side) {
    TSVGRenderer renderer;
    renderer.EffortLimit = 150;
    return Letters(Draw(Svg(side, side, content), std::move(renderer))).back();
  };
  EXPECT_EQ(lastPixel(tiles(4, 4), 16), 'G');
  EXPECT_EQ(lastPixel(tiles(64, 4), 256), 'G');
  // This fills the same square as the line before with a single tile of 16 times the area, and
  // that alone goes over 150.
  EXPECT_EQ(lastPixel(tiles(256, 1), 256), '.');
}

// Each dot's mask covers the frame, but is drawn only where the dot is: twenty of them cost less than the
// frame would four times over.
TEST(PixelEffort, AMaskCostsNoMoreThanWhatItMasks) {
  // Charged in full, twenty masks of 40 by 40 would come to 32000 pixels against a limit of 6400.
  // The dots have 4 pixels each, 80 together. A white mask changes nothing, so the result must
  // match the drawing without one.
  const auto drawn = [](std::string_view mask) {
    std::string content =
        "<mask id='m' maskUnits='userSpaceOnUse' x='0' y='0' width='40' height='40'>"
        "<rect width='40' height='40' fill='white'/></mask>";
    for (int i = 0; i < 20; ++i)
      content += kiv::Format("<rect x='%d' y='%d' width='2' height='2' fill='lime' %s/>", i * 2, i, mask);
    TSVGSoftBackend backend;
    backend.SetPixelEffortLimit(4 * 40 * 40);
    TSVGRenderer renderer;
    renderer.Render(*ReadSVGString(Svg(40, 40, content)), backend);
    return Letters(backend.Target());
  };
  EXPECT_EQ(drawn("mask='url(#m)'"), drawn(""));
}

TEST_F(References, HostileDocumentsEndAndSpareWhatWasDrawnBefore) {
  // Opening a pipe to read waits until someone writes, and nobody does, so a resolver that opened
  // it that way would hang the test. It lies beside main.svg with read permission, so neither its
  // folder nor its mode keeps it out.
  ASSERT_EQ(mkfifo(Folder.PathOf("pipe.svg").c_str(), 0600), 0);
  // The last primitive is the filter's result. A clear flood there leaves no pixels, whatever the
  // one before it made.
  const auto filtered = [](std::string_view primitive) {
    return kiv::Concat("<filter id='f'>", primitive,
                       "<feFlood flood-opacity='0'/></filter><BOX filter='url(#f)'/>");
  };
  // Some of these refer to themselves, some multiply and some use extreme numbers. With l27, one
  // use reaches l30 10 * 10 * 10 = 1000 times and ten thousand uses ten million times; l30 is
  // empty, so that costs effort without a pixel. The text lies above the picture for the same
  // reason.
  const std::string cases[] = {
      "<mask id='m'><BOX fill='white' mask='url(#m)'/></mask><BOX mask='url(#m)'/>",
      "<filter id='f'><feImage href='#g'/></filter><g id='g'><BOX filter='url(#f)'/></g>",
      "<clipPath id='c'>" + Repeated("<BOX clip-path='url(#c)' y='9'/>", 20) +
          "</clipPath><BOX clip-path='url(#c)'/>",
      Bomb("<mask id='l%d'>%s</mask>", "<BOX mask='url(#l%d)'/>") + "<BOX mask='url(#l0)'/>",
      "<defs>" + Bomb("<g id='l%d'>%s</g>", "<use href='#l%d'/>") + "<g id='l30'/></defs>" +
          Repeated("<use href='#l27'/>", 10000),
      Repeated("<g opacity='.9' filter='url(#f)'>", 1000) + "<BOX/>" + Repeated("</g>", 1000) +
          "<filter id='f'><feOffset/></filter>",
      "<text id='t' y='-9'>" + Repeated("text ", 1000) + "</text><text y='-9'>" + Repeated("<tspan>", 1000) +
          "x" + Repeated("</tspan>", 1000) + "</text>" +
          Repeated("<text y='-9'><tref href='#t'/></text>", 1000),
      "<font><font-face font-family='x'/><glyph unicode='a' d='M0 0" + Repeated("h1v1", 5000) +
          "'/></font><text font-family='x'>" + Repeated("a", 10000) + "</text>",
      "<path d='M1e300 1e300C-1e300 1e308 1e308 1e308 1e308 1e300z' stroke='red' stroke-dasharray='1'/>"
      "<BOX transform='scale(1e300) scale(1e300)' opacity='.5' stroke='red' stroke-linejoin='round'/>",
      "<pattern id='p' width='1e-300' height='1e-300'><BOX/></pattern><BOX fill='url(#p)'/>",
      filtered(
          "<feConvolveMatrix order='65536'/><feConvolveMatrix order='1' kernelMatrix='1' targetX='-1e300'/>"),
      filtered("<feGaussianBlur stdDeviation='1e300'/><feMorphology operator='dilate' radius='1e300'/>"),
      filtered(
          "<feTurbulence numOctaves='1e300' baseFrequency='1e300' seed='-1e300'/><feOffset dx='1e300'/>"),
      filtered("<feOffset x='-1e300' width='2e300'/><feTile/><feDisplacementMap scale='1e300'/>"),
      "<style>@import '/dev/zero'; @import 'pipe.svg'; @font-face {font-family: x; src: "
      "url(pipe.svg)}</style>"
      "<image width='1' height='1' href='/dev/zero'/><image width='1' height='1' href='pipe.svg'/>"
      "<use href='/dev/zero#a'/>",
  };
  Renderer.EffortLimit = 20'000;
  // The text cases name no family of their own, so they need fonts from the system to have glyphs
  // to lay out.
  Fonts.AddSystemFonts();
  for (const std::string& content : cases) {
    // The first rect comes before the hostile part and must survive it. A box covers pixels 1 and
    // 2, where anything that gets drawn would show.
    const std::string svg =
        "<rect width='1' height='1'/>" + kiv::ReplaceAll(content, "<BOX", "<rect x='1' width='2' height='1'");
    // All cases go through the same renderer and resolvers, so one that used up its effort must
    // not starve the next.
    EXPECT_EQ(DrawFile(Svg(3, 1, svg)), "K..") << content.substr(0, 200);
  }
}

}  // namespace
}  // namespace kivsvg::test
