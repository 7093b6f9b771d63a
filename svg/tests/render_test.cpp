// The renderer: sizes, the walk, clips, masks, markers, patterns and images.

#include <algorithm>

#include "rendering.h"

namespace kivsvg::test {
namespace {

// Shared by the trace test and by the test with a failing backend, so a change here alters both an
// exact expected trace and the number of backend calls that can fail. One group carries a clip, a
// mask, an opacity and a scale, and its path adds a pattern fill, a fill opacity, a stroke and a
// marker that turns with the path.
constexpr char Effects[] = R"svg(
  <clipPath id='c'><path d='M0 0H9V9z'/></clipPath>
  <mask id='m' color-interpolation='linearRGB'><path d='M0 0H5V5z' fill='white'/></mask>
  <marker id='k' refX='1' orient='auto' overflow='visible'><path d='M0 0H1V1z'/></marker>
  <pattern id='p' width='.5' height='1'><path d='M0 0H2V2z' fill='red'/></pattern>
  <g opacity='.5' clip-path='url(#c)' mask='url(#m)' transform='scale(2)'>
    <path d='M0 0H10V10' fill='url(#p)' fill-opacity='.25' stroke='blue' stroke-width='3' marker-end='url(#k)'/>
  </g>)svg";

// The expected text fixes the nesting as well as the values. An outer layer of opacity 1 holds
// everything the mask is to act on. Inside it the clip is pushed first and the layer for the
// group's opacity second, and the path is drawn as fill, stroke, then marker. The mask's own
// drawing follows in a further layer, closed by pop-layer-as-mask, and its linearRGB setting is
// put back to sRGB before the outer layer closes.
TEST(Renderer, TracesClipMaskOpacityPatternAndMarker) {
  // The matrices follow from the scale of 2. The pattern's tile is half of the 10 wide box, 5
  // units, so the second tile starts at 10. The marker sits on the path's end, 10 10, which
  // becomes 20 20. Stroke width 3 times 2 gives its scale of 6, the downward last segment turns it
  // by 90 degrees, and refX 1 pulls it back by 6, hence 20 14. The mask covers the box with a
  // tenth to spare, from -1 to 11.
  EXPECT_EQ(Trace(Svg(20, 20, Effects)), R"(begin-frame 20 20
push-layer bounds=empty opacity=1 isolate=true
  push-clip rule=nonzero ctm=[2 0 0 2 0 0]
    moveto 0 0
    lineto 9 0
    lineto 9 9
    close
    push-layer bounds=empty opacity=0.5 isolate=true
      push-layer bounds=[0 0 20 20] opacity=0.25 isolate=true
        push-clip rule=nonzero ctm=[2 0 0 2 0 0]
          moveto 0 0
          lineto 10 0
          lineto 10 10
          fill-path rule=nonzero paint=color(#ff0000ff) opacity=1 ctm=[2 0 0 2 0 0]
            moveto 0 0
            lineto 2 0
            lineto 2 2
            close
          fill-path rule=nonzero paint=color(#ff0000ff) opacity=1 ctm=[2 0 0 2 10 0]
            moveto 0 0
            lineto 2 0
            lineto 2 2
            close
        pop-clip
      pop-layer
      stroke-path width=3 cap=butt join=miter miter-limit=4 paint=color(#0000ffff) opacity=1 ctm=[2 0 0 2 0 0]
        moveto 0 0
        lineto 10 0
        lineto 10 10
      fill-path rule=nonzero paint=color(#000000ff) opacity=1 ctm=[0 6 -6 0 20 14]
        moveto 0 0
        lineto 1 0
        lineto 1 1
        close
    pop-layer
  pop-clip
  push-layer bounds=empty opacity=1 isolate=true
    push-clip rule=nonzero ctm=[2 0 0 2 0 0]
      moveto -1 -1
      lineto 11 -1
      lineto 11 11
      lineto -1 11
      close
      fill-path rule=nonzero paint=color(#ffffffff) opacity=1 ctm=[2 0 0 2 0 0]
        moveto 0 0
        lineto 5 0
        lineto 5 5
        close
    pop-clip
    color-interpolation linearRGB
  pop-layer-as-mask mode=luminance
  color-interpolation sRGB
pop-layer
end-frame
)");
}

// Primitive lengths are fractions of the rectangle's box here, which starts at x 10 and is 20 by
// 10. So dx .5 becomes 10, and the flood's x of 25% becomes 10 + 5 = 15. The desc child takes no
// place in the chain, which counts 4, and a merge node without an input reads the primitive just
// before it, number 2.
TEST(Renderer, TracesAFilterChain) {
  const std::string trace = Trace(Svg(9, 9, R"svg(
      <filter id='f' primitiveUnits='objectBoundingBox'><desc/>
        <feOffset dx='.5' result='A'/><feFlood result='a' x='25%'/><feComposite in='a' in2='later' k2='3'/>
        <feMerge result='later'><feMergeNode/><feMergeNode in='FillPaint'/></feMerge></filter>
      <rect x='10' width='20' height='10' opacity='.5' filter='url(#f)'/>)svg"));
  // With no region given, the filter takes the box and a tenth of it on every side: 10 - 2 to 30 +
  // 2 across, -1 to 11 down. It is not cut to the 9 by 9 frame. The rectangle's opacity is carried
  // by this layer, so it fades the filtered result and not the filter's input.
  EXPECT_EQ(LinesOf(trace, "push-layer "), "bounds=[8 -1 32 11] opacity=0.5 isolate=true");
  // Comparing from the pop onwards leaves out how the rectangle itself is drawn into the layer, so
  // this part checks the chain alone.
  EXPECT_EQ(trace.substr(trace.find("pop-layer")),
            R"(pop-layer-as-filter region=[8 -1 32 11] linear=True count=4
  0 offset in=source 10 0
  1 flood in=none at [15 -1 39 11]
  2 composite in=0,source 0 3 0 0
  3 merge in=2,fill
end-frame
)");
}

// Sizes are rounded up to whole pixels, so 10.2 gives 11, and an inch is 96. A percentage is taken
// of the viewBox: 50% of 40 is 20, and the height then follows from the ratio 40 to 20 as 10.
// Without a size or a viewBox the result is 300 by 150. A zero width, a width beyond the range of
// int and a root that is not an svg element give no size at all.
TEST(Renderer, FindsTheSizeOfADocument) {
  const std::pair<const char*, const char*> cases[] = {{"<svg/>", "300x150"},
                                                       {"<svg width='10.2' height='1in'/>", "11x96"},
                                                       {"<svg viewBox='5 5 40 20' width='50%'/>", "20x10"},
                                                       {"<svg viewBox='5 5 40 20' height='5'/>", "10x5"},
                                                       {"<svg viewBox='5 5 40 20'/>", "40x20"},
                                                       {"<svg width='0'/>", "none"},
                                                       {"<svg width='3e9'/>", "none"},
                                                       {"<g/>", "none"}};
  // The text of the case is added to a failure message, as the sizes alone would not tell which
  // document went wrong.
  for (const auto& [text, expected] : cases) {
    int width = 1, height = 1;
    const bool found = TSVGRenderer().DocumentSize(*ReadSVGString(text), width, height);
    // Width and height count only when a size was found; otherwise the word none stands for the
    // result, so one comparison serves both outcomes.
    EXPECT_EQ(found ? kiv::Format("%dx%d", width, height) : "none", expected) << text;
  }
}

// All drawings go into one backend, whose trace grows from call to call, so the order of the calls
// here is the order of the matrices in the expectation near the end.
TEST(Renderer, StretchesFitsAndTakesAView) {
  // The first document has a size of its own to scale from; the second takes all of whatever frame
  // it is given, so fitting it needs no scale.
  const auto sized = ReadSVGString("<svg width='100' height='50' overflow='visible'><path d='M0 0'/></svg>");
  const auto fluid = ReadSVGString("<svg width='100%' overflow='visible'><path d='M0 0'/></svg>");
  TSVGTraceBackend backend;
  TSVGRenderer renderer;
  // A frame without width is refused. The call adds no fill to the trace either, as the list below
  // holds exactly the six matrices of the drawings that follow.
  EXPECT_THROW(renderer.RenderToSize(*sized, backend, 0, 100), ESVGRender);
  // Stretching scales each axis by itself: 300 / 100 = 3 across and 300 / 50 = 6 down.
  renderer.RenderToSize(*sized, backend, 300, 300);
  // Fitting uses the smaller scale, 3, for both axes and centres the result: the height becomes
  // 150, which leaves 75 above it.
  renderer.RenderToFit(*sized, backend, 300, 300);
  // A fractional size fills the frame, and is drawn unscaled at its own size.
  const auto fractional =
      ReadSVGString("<svg width='16.5' height='16.5' overflow='visible'><path d='M0 0'/></svg>");
  // 33 / 16.5 is exactly 2. Scaling from a size already rounded up to 17 would give a little less
  // and leave an edge of the frame bare.
  renderer.RenderToSize(*fractional, backend, 33, 33);
  renderer.Render(*fractional, backend);
  renderer.RenderToFit(*fluid, backend, 300, 300);
  // The view stays set in the renderer and acts on the drawing after it. It has to be set this
  // late, because it would change the earlier matrices too. Its 30 wide box in a frame of 300
  // gives a scale of 10, and its translation by 1 unit therefore moves the drawing by 10.
  ASSERT_TRUE(
      SVGViewOfFragment(*fluid, "svgView(viewBox(0,0,30,30);transform(translate(1)))", renderer.View));
  renderer.RenderToFit(*fluid, backend, 300, 300);
  // LinesOf keeps what follows the given prefix on each matching line and joins the pieces with a
  // bar, so the six matrices read as one string.
  EXPECT_EQ(LinesOf(backend.Text(), "fill-path rule=nonzero paint=color(#000000ff) opacity=1 ctm="),
            "[3 0 0 6 0 0]|[3 0 0 3 0 75]|[2 0 0 2 0 0]|identity|identity|[10 0 0 10 10 0]");
  // Six drawings have been made of documents with two elements, an svg and a path. A count of 2
  // therefore belongs to the last drawing and is not summed over all of them.
  EXPECT_EQ(renderer.RenderedElements(), 2);
}

// Each case is drawn on one row of four pixels. ALL is a black rectangle over that, and DOT one over the
// first.
TEST(Renderer, DrawsWhatEachCaseShouldLookLike) {
  // In the expected rows K, R, B and W are black, red, blue and white, a small letter is the same
  // colour at about half strength, and a dot is an unpainted pixel. Dashes of 1 and gaps of 2
  // along a line of 4 paint 0 to 1 and 3 to 4, so R..R. A gradient with x2 .5 ends at pixel 2 and
  // changes colour at pixel 1; reflected, it runs back over the other half, so RbbR.
  const std::pair<std::string, const char*> cases[] = {
      {"<path d='M0 0H3V1H0z M1 0H4V1H1z' fill-rule='evenodd'/>", "K..K"},
      {"<path d='M0 .5H4' stroke='red' stroke-dasharray='1 2'/>", "R..R"},
      {"<g opacity='.5'><ALL fill='red'/><DOT/></g>", "krrr"},
      {"<path d='M0 0H4' fill='red' stroke='blue' stroke-width='2' opacity='.5'/>", "bbbb"},
      {"<ALL visibility='hidden'/><g display='none'><ALL/></g><defs><ALL/></defs>", "...."},
      {"<linearGradient id='g' x2='.5' spreadMethod='reflect'><stop offset='.5' stop-color='red'/>"
       "<stop offset='.5' stop-color='blue' stop-opacity='.5'/></linearGradient><ALL fill='url(#g)'/>",
       "RbbR"},
      // In user space the defaults are percentages of the viewport.
      {"<linearGradient id='g' gradientUnits='userSpaceOnUse'><stop offset='.5' stop-color='red'/>"
       "<stop offset='.5' stop-color='blue'/></linearGradient><ALL fill='url(#g)'/>",
       "RRBB"},
      {"<radialGradient id='g' gradientUnits='userSpaceOnUse'><stop offset='.5' stop-color='red'/>"
       "<stop offset='.5' stop-color='blue'/></radialGradient><ALL fill='url(#g)'/>",
       "BRRB"},
      // An href takes what places a gradient only from one of its own kind, and anything only from gradients.
      {"<radialGradient id='a' y2='1' spreadMethod='reflect'/><linearGradient id='g' href='#a' x2='.5'>"
       "<stop offset='.5' stop-color='red'/><stop offset='.5' stop-color='blue'/></linearGradient>"
       "<ALL fill='url(#g)'/>",
       "RBBR"},
      {"<rect id='s'><stop stop-color='red'/></rect><radialGradient id='g' href='#s'/><ALL fill='url(#g)'/>",
       "...."},
      // Each element that it paints measures them in its own viewport, whichever comes first.
      {"<linearGradient id='g' gradientUnits='userSpaceOnUse'><stop offset='.5' stop-color='red'/>"
       "<stop offset='.5' stop-color='blue'/></linearGradient><rect x='2' width='2' height='1' "
       "fill='url(#g)'/>"
       "<svg width='2'><ALL fill='url(#g)'/></svg>",
       "RBBB"},
      {"<linearGradient id='g' gradientUnits='userSpaceOnUse'><stop offset='.5' stop-color='red'/>"
       "<stop offset='.5' stop-color='blue'/></linearGradient><svg width='2'><ALL fill='url(#g)'/></svg>"
       "<rect x='2' width='2' height='1' fill='url(#g)'/>",
       "RBBB"},
      // A paint that refers to nothing paints nothing, unless it has a fallback.
      {"<g fill='red'><DOT fill='url(#none)'/><DOT x='1' fill='url(#none) blue'/><DOT x='2' style='fill: "
       "url(#none)'/>"
       "</g><g stroke='red'><path id='p' d='M3 .5h1' stroke='url(#p)'/></g>",
       ".B.."},

      // A JPEG of four black pixels.
      {"<image width='4' height='1' href='data:image/jpeg;base64,"
       "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQ"
       "EBAQEBAQEBAQEBAQEBAQEBAQEBAQH/2wBDAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEB"
       "AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQH/wAARCAABAAQDAREAAhEBAxEB/8QAFAABAAAAAAAAAAAAAAAAAAAAC//EAB"
       "QQAQAAAAAAAAAAAAAAAAAAAAD/xAAUAQEAAAAAAAAAAAAAAAAAAAAA/8QAFBEBAAAAAAAAAAAAAAAAAAAAAP/aAAwD"
       "AQACEQMRAD8AP/B//9k="
       "'/>",
       "KKKK"},
      // A clip path's content inherits from the clip path's ancestors, not from what it clips.
      {"<g clip-rule='evenodd'><clipPath id='c'><path d='M0 0H4V1H0z M1 0H3V1H1z'/></clipPath></g>"
       "<ALL clip-path='url(#c)' clip-rule='nonzero'/>",
       "K..K"},
      // A clip path's own transform acts after its units, on one shape or on several.
      {"<clipPath id='c' clipPathUnits='objectBoundingBox' transform='translate(1 0)'>"
       "<rect width='.25' height='1'/></clipPath><ALL clip-path='url(#c)'/>",
       ".K.."},
      {"<clipPath id='c' transform='translate(1 0)'><rect width='1' height='1'/>"
       "<rect x='2' width='1' height='1'/></clipPath><ALL clip-path='url(#c)'/>",
       ".K.K"},
      // A user-space mask or filter covers the viewport with a tenth to spare by default, whatever the box
      // of what it applies to.
      {"<mask id='m' maskUnits='userSpaceOnUse'><rect x='-9' width='20' height='1' fill='white'/></mask>"
       "<g transform='translate(-3 0)'><rect x='3' width='1' height='1' mask='url(#m)'/>"
       "<rect x='6' width='1' height='1' mask='url(#m)'/></g>",
       "K..."},
      {"<filter id='f' filterUnits='userSpaceOnUse'><feOffset/></filter>"
       "<g transform='translate(-3 0)'><rect x='3' width='1' height='1' filter='url(#f)'/>"
       "<rect x='6' width='1' height='1' filter='url(#f)'/></g>",
       "K..."},
      // A filter takes what it lacks from the filter that its href leads to: attributes, and primitives if
      // it has none.
      {"<filter id='b' x='0' y='0' width='1' height='1'><feFlood flood-color='blue'/></filter>"
       "<filter id='f' href='#b' width='.5'/><ALL filter='url(#f)'/>",
       "BB.."},
      // Taken over, a primitive's currentColor is still the colour where it stands.
      {"<g color='blue'><filter id='b' x='0' y='0' width='1' height='1'>"
       "<feFlood flood-color='currentColor'/></filter></g><filter id='f' href='#b'/><ALL filter='url(#f)'/>",
       "BBBB"},
      // Overflow is not inherited: a marker that inherits it from a group sees visible.
      {"<defs><marker id='m' overflow='inherit' markerWidth='1' markerHeight='1' "
       "markerUnits='userSpaceOnUse'>"
       "<rect x='-1' width='2' height='1'/></marker></defs><path d='M2 0h1' marker-start='url(#m)'/>",
       ".KK."},
      {"<style type='text/x-other'>rect { fill: red }</style><style type=' text/CSS '>#b { fill: blue "
       "}</style>"
       "<ALL/><DOT id='b'/>",
       "BKKK"},

      {"<switch><ALL requiredExtensions='x'/><ALL requiredFeatures=''/><ALL systemLanguage='fr, eng'/>"
       "<ALL requiredFeatures='http://www.w3.org/TR/SVG11/feature#Filter'/>"
       "<DOT systemLanguage='fr, EN-GB' "
       "requiredFeatures='http://www.w3.org/TR/SVG11/feature#Clip'/><ALL/></switch>",
       "K..."},

      {"<svg x='1' width='2' viewBox='0 0 1 1' preserveAspectRatio='none'><ALL/></svg>", ".KK."},
      {"<svg width='0' overflow='visible'><ALL/></svg><svg clip='rect(auto,1,auto,2)'><ALL/></svg>", "..K."},

      {"<clipPath id='c'><DOT/><DOT x='2'/><ALL display='none'/></clipPath><ALL clip-path='url(#c)'/>",
       "K.K."},
      {"<clipPath id='c' clipPathUnits='objectBoundingBox'><rect x='.5' width='1' height='1'/></clipPath>"
       "<ALL clip-path='url(#c)'/>",
       "..KK"},
      {"<clipPath id='d'><rect x='1' width='2' height='1'/></clipPath>"
       "<clipPath id='c' clip-path='url(#d)'><DOT id='s' x='2'/><use href='#s' x='1'/></clipPath>"
       "<ALL clip-path='url(#c)'/>",
       "..K."},
      // Clip paths of one shape each, clipped in turn, in a ring.
      {"<clipPath id='a' clip-path='url(#c)'><rect x='1' width='3' height='1'/></clipPath>"
       "<clipPath id='b' clip-path='url(#a)'><rect width='3' height='1'/></clipPath>"
       "<clipPath id='c' clip-path='url(#b)' clipPathUnits='objectBoundingBox'><rect x='.25' width='.75' "
       "height='1'/></clipPath><ALL clip-path='url(#c)'/>",
       ".KK."},
      {"<style>#c {clip-path: url(#d)}</style><clipPath id='d'><rect x='1' width='2' height='1'/></clipPath>"
       "<clipPath id='c'><rect x='2' width='2' height='1'/></clipPath><ALL clip-path='url(#c)'/>",
       "..K."},
      {"<style>.s {clip-path: url(#d)}</style><clipPath id='d'><rect x='1' width='2' height='1'/></clipPath>"
       "<clipPath id='c'><rect class='s' x='2' width='2' height='1'/></clipPath><ALL clip-path='url(#c)'/>",
       "..K."},
      // A shape that names its own clip path is clipped by it only once.
      {"<clipPath id='c'><rect x='.5' width='2' height='1' clip-path='url(#c)'/></clipPath>"
       "<ALL clip-path='url(#c)'/>",
       "kKk."},
      {"<clipPath id='c'/><ALL clip-path='url(#c)'/><DOT clip-path='url(#none)' mask='url(#c)'/>", "K..."},
      {"<mask id='m'><DOT fill='white'/><DOT x='1' fill='black'/><DOT x='2' fill='white' "
       "opacity='.5'/></mask>"
       "<ALL fill='red' mask='url(#m)'/>",
       "R.r."},
      {"<filter id='f'/><ALL filter='url(#f)'/><ALL filter='url(#none)'/>", "...."},

      // The box of a group has its `use` children where they are drawn.
      {"<mask id='m'><ALL fill='white'/></mask><defs><DOT id='s'/></defs>"
       "<g mask='url(#m)'><use href='#s' x='3'/></g>",
       "...K"},
      {"<mask id='m'><ALL fill='white'/></mask><symbol id='s' viewBox='7 0 1 1'><DOT x='7'/></symbol>"
       "<use href='#s' x='2' width='1' height='1' mask='url(#m)'/><g mask='url(#m)'><use href='#s' "
       "width='1'/></g>",
       "K.K."},
      {"<style>use {fill: red} #u {stroke: blue} #u > rect {fill: black}</style><defs><DOT id='s'/></defs>"
       "<use href='#s'/><use id='u' href='#s' x='2' stroke-width='0'/>",
       "R.R."},
      {"<style>symbol > rect {fill: red}</style><symbol id='s' viewBox='0 0 1 1' "
       "preserveAspectRatio='none'><DOT/>"
       "</symbol><defs><g id='g'><use href='#s' width='2' height='1'/></g></defs><use href='#g' x='1px'/>",
       ".RR."},
      {"<symbol id='s' transform='translate(2)'><DOT/></symbol><use href='#s'/>", "K..."},

      {"<pattern id='p' width='2' height='1' patternUnits='userSpaceOnUse' patternTransform='translate(1)'>"
       "<DOT fill='url(#p) red'/></pattern><path d='M0 .5H4' stroke='url(#p)'/>",
       ".R.R"},
      {"<pattern id='p' width='.001' height='.1'><ALL/></pattern><ALL fill='url(#p) blue'/>", "KKKK"},
      {"<pattern id='p' width='2' height='1' patternUnits='userSpaceOnUse'><rect x='-1' width='2' height='1' "
       "fill='red'/>"
       "</pattern><ALL fill='url(#p)'/>",
       "R.R."},
      {"<pattern id='p' width='2' height='1' patternUnits='userSpaceOnUse' overflow='visible'>"
       "<rect x='-1' width='2' height='1' fill='red'/></pattern><ALL fill='url(#p)'/>",
       "RRR."},
      // A stroke is outside the bounds of what it strokes, and its tile still ends it.
      {"<pattern id='p' width='2' height='1' patternUnits='userSpaceOnUse'>"
       "<path d='M2 0V1' stroke='red' stroke-width='2'/></pattern><ALL fill='url(#p)'/>",
       ".R.R"},
      // A marker met again inside its own content draws nothing there; another marker does.
      {"<marker id='k' markerWidth='4' markerUnits='userSpaceOnUse'>"
       "<path d='M1 0h1v1h-1z' fill='red' marker-start='url(#k)'/></marker>"
       "<path d='M0 0H1' marker-start='url(#k)'/>",
       ".R.."},
      {"<marker id='j' markerWidth='1' markerUnits='userSpaceOnUse'><DOT fill='blue'/></marker>"
       "<marker id='k' markerWidth='4' markerUnits='userSpaceOnUse'>"
       "<path d='M1 0h1v1h-1z' fill='red' marker-start='url(#k)' marker-mid='url(#j)'/></marker>"
       "<path d='M0 0H1' marker-start='url(#k)'/>",
       ".RB."},
      {"<marker id='k' markerWidth='1' markerUnits='userSpaceOnUse'><ALL fill='red'/></marker>"
       "<path d='M0 0H1H3' stroke-width='9' marker-mid='url(#k)' marker-end='url(#k)'/>"
       "<path d='M0 0H2' fill='none' marker-start='url(#k)'/>",
       ".R.R"},

      {"<image x='1' width='3' height='1' opacity='.5' href='" +
           DataURI("image/png", Png({kiv::colWhite, kiv::colTransparent, kiv::colBlack})) + "'/>",
       ".w.k"},
      {"<image width='3' height='1' preserveAspectRatio='xMaxYMin' href='" +
           DataURI("image/png", Png({kiv::colWhite})) + "'/>",
       "..W."},
  };
  // Several rows depend on what a length is measured against. A gradient in user space changes
  // colour at half its viewport: at 1 inside an svg of width 2, giving RB, but at 2 in the row
  // itself, where a rectangle starting at 2 is all blue. The user-space mask reaches from -.4 to
  // 4.4, so the rectangle at 3 shows and the one at 6 does not, although the group's translation
  // would bring both onto the row.
  for (const auto& [content, expected] : cases) {
    // The shorthands are replaced as plain text before parsing. The replacement already gives
    // width and height, so a case must not repeat these on the same element, and must close it
    // with a slash because no closing tag is rewritten. Other attributes, such as x or fill, can
    // follow as usual.
    const std::string svg = kiv::ReplaceAll(kiv::ReplaceAll(content, "<ALL", "<rect width='4' height='1'"),
                                            "<DOT", "<rect width='1' height='1'");
    // The renderer keeps a pointer to the resolver, and moving the renderer into Draw does not
    // change that. The resolver is declared outside the call, so it outlives the drawing.
    TSVGFileImageResolver images;
    // A new renderer for each case keeps the settings and counts of one drawing out of the next.
    TSVGRenderer renderer;
    renderer.Images = &images;
    // The row is compared as letters, which makes a failure readable as a picture; the case's own
    // markup is printed with it, before the shorthands are expanded.
    EXPECT_EQ(Letters(Draw(Svg(4, 1, svg), std::move(renderer))), expected) << content;
  }
}

// A clip edge across content that fills its tile would leave a seam between the tiles, so a tile is clipped
// only where what it paints, strokes included, may reach beyond it. Markers are not measured.
TEST(Renderer, ClipsPatternTilesOnlyWhereTheirContentMayReachBeyond) {
  // The painted rectangle takes two tiles of 2 by 2, so a clipped tile shows up as 2 and never as
  // 1. In the first case the circle with its stroke spans .4 to 1.6 and the rectangle ends exactly
  // on the tile's edge, so nothing is clipped. In the second the stroke reaches half a unit above
  // the tile. In the third the stroke alone would fit, and it is the marker that calls for the
  // clip.
  const std::pair<const char*, int> cases[] = {
      {"<rect width='2' height='2' fill='red'/>"
       "<circle cx='1' cy='1' r='.5' fill='none' stroke='blue' stroke-width='.2'/>",
       0},
      {"<path d='M0 0H2' stroke='blue'/>", 2},
      {"<path d='M.5 1H1.5' stroke='blue' stroke-width='.1' marker-end='url(#k)'/>", 2},
  };
  for (const auto& [content, tileClips] : cases) {
    // The marker is empty and its overflow visible, so it adds no clip of its own that would upset
    // the count.
    const std::string trace =
        Trace(Svg(4, 2,
                  kiv::Format("<marker id='k' overflow='visible'/><pattern id='p' width='2' "
                              "height='2' patternUnits='userSpaceOnUse'>%s</pattern>"
                              "<rect width='4' height='2' fill='url(#p)'/>",
                              content)));
    // The first clip is that of the painted rectangle.
    EXPECT_EQ(std::ranges::count(LinesOf(trace, "push-clip "), '|'), tileClips) << content;
  }
}

// The first shape of a group leaves the runs that it covers fully unwritten until later drawing meets them.
// Each way of drawing into such a group, and of ending it, must give what the same group gives when a dot
// far from the rest is drawn into it first.
TEST(Renderer, DrawsAGroupWhoseFirstShapeLeavesRunsAsOneThatDrawsItLater) {
  // One opaque light pixel, one transparent and one opaque dark pixel, so that scaled up over the
  // runs the image both replaces what is below it and lets it show through.
  const std::string image = DataURI("image/png", Png({kiv::colWhite, kiv::colTransparent, kiv::colBlack}));
  // An opaque page under the group gives its fading something to act on. The cases without it lay
  // their groups straight on the frame.
  const std::string page = "<rect width='200' height='100' fill='#eee'/>";
  // The @ sign stands for the wide background rectangle and the small dot, whose order is chosen
  // when the case is drawn. A case may hold several, and each is then replaced in the same order.
  const std::string cases[] = {
      page + "<g opacity='.6'>@<circle cx='100' cy='50' r='45' fill='gold'/></g>",
      page +
          "<g opacity='.6'>@<circle cx='100' cy='50' r='40' fill='green' fill-opacity='.5'/>"
          "<rect x='95' y='20' width='10' height='60' fill='blue'/><rect x='150' y='0' width='3' "
          "height='99'/></g>",
      page +
          "<g opacity='.6'>@<circle cx='20' cy='50' r='40' fill='gold'/><circle cx='120' cy='50' "
          "r='35'/></g>",
      page +
          "<g opacity='.6'>@<rect x='-10' y='10' width='40' height='20' fill='gold'/>"
          "<rect x='180' y='20' width='40' height='20' fill='blue' opacity='.5'/>"
          "<rect x='60' y='40' width='10' height='20'/><rect x='140' y='30' width='10' height='40'/>"
          "<rect x='100' y='35' width='5' height='10' fill='url(#g)'/></g>",
      page + "<g opacity='.5'><g opacity='.7'>@<circle cx='100' cy='50' r='45' fill='gold'/></g></g>",
      page +
          "<g opacity='.5' color-interpolation='linearRGB'>@<circle cx='100' cy='50' r='45' "
          "fill='gold'/></g>",
      page + "<g mask='url(#m)'>@<circle cx='100' cy='50' r='45' fill='gold'/></g>",
      page + "<g filter='url(#f)'><g opacity='.8'>@<circle cx='100' cy='50' r='45' fill='gold'/></g></g>",
      page + "<g opacity='.6'>@<image x='90' y='40' width='30' height='20' href='" + image + "'/></g>",
      page + "<g opacity='.6'>@<circle cx='100' cy='50' r='45' fill='url(#p)' clip-path='url(#c)'/></g>",
      page +
          "<g opacity='.6'><g opacity='.9'>@</g><g opacity='.9'><rect x='20' y='20' width='100' height='9'/>"
          "</g></g>",
      // Groups laid on the frame, which keeps runs of its own.
      ("<g opacity='.6'>@<circle cx='100' cy='50' r='45' fill='gold'/></g>"
       "<g opacity='.5' transform='translate(7 3)'>@<circle cx='60' cy='40' r='20' fill='blue'/></g>"
       "<g opacity='.7' transform='translate(-20 0)'>@</g><g opacity='.6' transform='translate(150 "
       "0)'>@</g>"),
      ("<g opacity='.6'>@<circle cx='100' cy='50' r='45' fill='gold'/></g><rect x='20' y='20' width='30' "
       "height='30' fill='green'/><circle cx='120' cy='30' r='9' fill='#0808'/><g opacity='.5'>@</g>"),
      ("<g opacity='.6'>@</g><g opacity='.5' color-interpolation='linearRGB'>@</g><g filter='url(#f)'><rect "
       "x='50' y='30' width='40' height='40' fill='red'/></g><g opacity='.4'>@</g>"),
      ("<g opacity='.6'>@</g><g mask='url(#m)'>@<circle cx='100' cy='50' r='45' fill='gold'/></g>"
       "<image x='90' y='40' width='30' height='20' href='" +
       image + "'/><g opacity='.3'>@</g>"),
      ("<g opacity='.6'>@</g><g opacity='.5'><rect width='200' height='100' fill='url(#g)'/></g><g "
       "opacity='.3'>@</g><g clip-path='url(#c)' opacity='.5'>@</g>"),
  };
  // Both orders draw the same shapes. The background ends at 194.5 by 97.25 and the dot starts at
  // 198 by 98, so they do not overlap and swapping them cannot change the picture by itself. Any
  // difference in the result must come from the way the group is stored.
  const auto drawn = [](const std::string& content, bool dotFirst) {
    // The edges at halves and quarters give partly covered pixels along the border, and the
    // translucent fill with its own opacity keeps the inside from being plain opaque colour. Runs
    // of both sorts are therefore met by the later shapes.
    const char* const background =
        "<rect x='4.5' y='2.25' width='190' height='95' fill='#08c8' opacity='.9'/>";
    // This must stay clear of the background. Moved onto it, the two orders would rightly give
    // different pictures and the comparison would mean nothing.
    const char* const dot = "<rect x='198' y='98' width='1' height='1' fill='red'/>";
    const std::string body = kiv::ReplaceAll(
        content, "@", dotFirst ? std::string(dot) + background : std::string(background) + dot);
    TSVGFileImageResolver images;
    TSVGRenderer renderer;
    renderer.Images = &images;
    // The definitions are shared by all cases and stand before the body. The mask and the pattern
    // hold translucent groups themselves, so such groups are also drawn while a mask or a tile is
    // being made.
    return Draw(Svg(200, 100,
                    "<linearGradient id='g'><stop stop-color='red'/><stop offset='1' stop-color='blue'/>"
                    "</linearGradient><mask id='m'><g opacity='.7'><rect x='10' y='10' width='180' "
                    "height='80' fill='#ccc'/><circle cx='60' cy='50' r='20'/></g></mask><filter id='f'>"
                    "<feOffset dx='3' dy='2'/></filter><clipPath id='c'><circle cx='90' cy='50' r='25'/>"
                    "</clipPath><pattern id='p' width='8' height='8' patternUnits='userSpaceOnUse'><g "
                    "opacity='.5'><rect width='8' height='8' fill='green'/><circle cx='4' cy='4' r='2'/></g>"
                    "</pattern>" +
                        body),
                std::move(renderer));
  };
  for (const std::string& content : cases) {
    // Here the background is the first shape of the group, so its runs may be left unwritten.
    const kiv::TKivCustomImage left = drawn(content, false);
    const kiv::TKivCustomImage written = drawn(content, true);
    // The pixels have to agree exactly, without a tolerance: a rounding step taken in one way of
    // drawing but not in the other is enough to fail.
    EXPECT_TRUE(std::ranges::equal(left.Pixels(), written.Pixels())) << content;
  }
}

// Fill opacity fades the tiles as a whole; and a pattern is drawn however many tiles it takes, its tile once.
TEST(Renderer, FadesPatternsAsAWholeAndTakesAnyNumberOfTiles) {
  // The default renderer is a temporary that lives until the call has ended, so binding it to the
  // reference is sound. The tile holds a red square fully covered by a black one, which shows
  // whether the fading is applied to the tile or to its shapes.
  const auto drawn = [](int size, const char* fillOpacity, TSVGRenderer&& renderer = {}) {
    return Draw(Svg(size, size,
                    kiv::Format("<pattern id='p' width='1' height='1' patternUnits='userSpaceOnUse'>"
                                "<rect width='1' height='1' fill='red'/><rect width='1' height='1'/>"
                                "</pattern><rect width='%d' height='%d' fill='url(#p)' fill-opacity='%s'/>",
                                size, size, fillOpacity)),
                std::move(renderer));
  };
  // Half of 255 rounds to hexadecimal 80, and the colour stays pure black. Were each square faded
  // by itself, red would show through the black one.
  EXPECT_EQ(Hex(drawn(2, ".5")), "00000080 00000080/00000080 00000080");
  // Tiles that end inside pixels join there without a seam.
  EXPECT_EQ(Hex(Draw(Svg(3, 1,
                         "<pattern id='p' width='1.5' height='1' patternUnits='userSpaceOnUse'><rect "
                         "width='1.5' height='1' fill='blue'/></pattern><rect width='3' height='1' "
                         "fill='url(#p)'/>"))),
            "0000ffff 0000ffff 0000ffff");
  // The area holds 100 times 100, so 10000 tiles, and the last of them is looked at.
  EXPECT_EQ(drawn(100, "1").GetColor(99, 99), kiv::colBlack);
  TSVGRenderer frugal;
  // This limit is far below the number of tiles. The pattern is still drawn and not given up, so
  // the effort does not grow by one for each tile.
  frugal.EffortLimit = 100;
  EXPECT_EQ(drawn(100, "1", std::move(frugal)).GetColor(0, 0), kiv::colBlack);
  // Without a limit on effort, more tiles than a count can hold still take the fallback.
  TSVGRenderer unlimited;
  // With the greatest possible limit, effort cannot be the reason for the fallback. A width of 2
  // divided by tiles of 1e-10 makes 2e10 of them, beyond a 32-bit count, and the red after the
  // reference is used.
  unlimited.EffortLimit = SIZE_MAX;
  EXPECT_EQ(Hex(Draw(Svg(2, 1,
                         "<pattern id='p' width='1e-10' height='1' patternUnits='userSpaceOnUse'><rect "
                         "width='1' height='1'/></pattern><rect width='2' height='1' fill='url(#p) red'/>"),
                     std::move(unlimited))),
            "ff0000ff ff0000ff");
}

// The path has no length and so no direction, but a fixed angle does not need one. From the point
// 1 1 the bar covers 1 to 4 across when it is not turned, and 1 to 4 down when turned by 90
// degrees, so either way it lies within the 4 by 4 picture.
TEST(Renderer, TurnsMarkersByAnglesInEachUnit) {
  const auto drawn = [](std::string_view orient) {
    return Hex(Draw(Svg(4, 4,
                        kiv::Format(R"svg(<marker id='k' markerUnits='userSpaceOnUse' markerWidth='4'
        markerHeight='4' orient='%s'><rect width='3' height='1' fill='red'/></marker>
        <path d='M1 1h0' marker-start='url(#k)'/>)svg",
                                    orient))));
  };
  const std::string right = drawn("90");
  // Without this check the comparisons below would also pass if every angle were ignored.
  EXPECT_NE(right, drawn("0"));
  // A quarter turn is 90 degrees, 100 grads or half of pi in radians. A number without a unit
  // counts as degrees.
  for (const char* orient : {"90deg", "100grad", "1.5707963267948966rad"}) EXPECT_EQ(drawn(orient), right);
}

// The viewBox makes a viewport of 2 by 2 units, so 50% is a stroke of 1 unit, drawn at a scale of
// 2 as two pixels around x 2. Taken of a viewport of 4 by 4, it would be 2 units and fill the
// whole row. The width is given once as an attribute on the root and once as a style on a nested
// svg.
TEST(Renderer, TakesPercentagesThatAnSvgSetsOfTheViewportItMakes) {
  // The line sets no stroke width of its own, so it shows the one that it inherits from the svg
  // around it.
  constexpr const char* Line = "<path d='M1 0V2' stroke='black'/>";
  const std::string cases[] = {
      kiv::Format("<svg width='4' height='4' viewBox='0 0 2 2' stroke-width='50%%'>%s</svg>", Line),
      Svg(4, 4,
          kiv::Format("<svg width='4' height='4' viewBox='0 0 2 2' style='stroke-width:50%%'>%s</svg>",
                      Line)),
  };
  for (const std::string& svg : cases) EXPECT_EQ(Letters(Draw(svg)), ".KK./.KK./.KK./.KK.") << svg;
}

// The empty clip path and the empty mask would hide the path if they were applied, and a filter
// that leads nowhere would remove it, as a case above shows. The path still appears, so all three
// are skipped when the backend does not offer them.
TEST(Renderer, LeavesOutWhatABackendCannotDo) {
  struct TPlainBackend : TSVGTraceBackend {
    // The function returns a reference, so the description is static and outlives the call. It
    // gives two names and leaves all else at its default, and the renderer draws accordingly.
    const TSVGRenderBackendClass& BackendClass() const override {
      static constexpr TSVGRenderBackendClass plain{"TPlainBackend", "plain"};
      return plain;
    }
  } backend;
  RenderSVGDocument(*ReadSVGString(Svg(9, 9, R"svg(<clipPath id='c'/><mask id='m'/>
      <g opacity='.5' clip-path='url(#c)' mask='url(#m)' filter='url(#none)'><path d='M0 0' opacity='.5'/></g>)svg")),
                    backend);
  // Without layers the opacity of the group is multiplied into that of the path, .5 times .5 =
  // .25, and handed over with the fill.
  EXPECT_EQ(backend.Text(), R"(begin-frame 9 9
fill-path rule=nonzero paint=color(#000000ff) opacity=0.25 ctm=identity
  moveto 0 0
end-frame
)");
}

// A call fails before it has any effect, except that a pop still pops.
class TFailingBackend : public TSVGTraceBackend {
 public:
  // How many of the counted calls still succeed. Left at 0, the first one throws.
  int CallsLeft = 0;

  // Counted but not passed on, as the test needs to know where a call fails and not what is drawn.
  // The same goes for the colour interpolation below.
  void FillPath(const TSVGPath&, const TSVGMatrix&, const TSVGPaint&, TSVGFillRule, double) override {
    Call();
  }
  void SetColorInterpolation(TSVGColorInterpolation) override { Call(); }
  // Counting first means that a failed push leaves nothing open. The renderer must then not pop
  // it, or it would close something that lies further out.
  void PushClip(const TSVGPath& path, const TSVGMatrix& matrix, TSVGFillRule rule) override {
    Call();
    TSVGTraceBackend::PushClip(path, matrix, rule);
  }
  // Follows the same order as the clip: a layer whose push throws was never opened.
  void PushLayer(const TSVGRect& bounds, double opacity, bool isolate) override {
    Call();
    TSVGTraceBackend::PushLayer(bounds, opacity, isolate);
  }
  // The clip is closed before the call can fail. A renderer that popped again after the error
  // would take one too many.
  void PopClip() override {
    TSVGTraceBackend::PopClip();
    Call();
  }
  // As with the clip, the layer is already gone when the error arrives, so cleaning up must count
  // this pop as done.
  void PopLayer() override {
    TSVGTraceBackend::PopLayer();
    Call();
  }

 private:
  // The count goes on below zero, and its value becomes the message. The first failure therefore
  // says -1 and a further one during the cleanup says -2, which lets the test tell which of them
  // reached the caller.
  void Call() {
    if (--CallsLeft < 0) throw std::runtime_error(std::to_string(CallsLeft));
  }
};

// The drawing is repeated with the failure moved on by one call each time, until it gets through.
// In this way every counted call fails first once, with whatever the renderer has open at that
// point.
TEST(Renderer, ClosesEverythingAndRaisesTheFirstErrorWhenTheBackendFails) {
  // To the nesting in Effects this adds a filter that draws an element as an image, a clip path
  // with two children and a change of colour interpolation, so that failures also fall inside
  // these.
  const std::string svg = Svg(20, 20, Effects + std::string(R"svg(
      <filter id='f'><feImage href='#r'/></filter><clipPath id='two'><rect id='r' width='1' height='1'/><g/></clipPath>
      <use href='#r' filter='url(#f)' clip-path='url(#two)' color-interpolation='linearRGB'/>)svg"));
  const auto document = ReadSVGString(svg);
  // One renderer is used for all the failed drawings on purpose; the last check depends on it.
  TSVGRenderer renderer;
  int calls = 0;
  // The loop has no limit of its own. It ends when the calls allowed cover a whole drawing, so the
  // counter finishes at the number of counted calls.
  for (;; ++calls) {
    TFailingBackend backend;
    backend.CallsLeft = calls;
    // An empty message means that nothing was thrown, which the loop takes as its end.
    const std::string message = MessageOf<std::runtime_error>([&] { renderer.Render(*document, backend); });
    // Checked before the loop can end, so it holds for the successful drawing as well as for the
    // failed ones.
    ASSERT_EQ(backend.Log().back(), "end-frame")
        << calls;  // Which the backend refuses while anything is open.
    if (message.empty()) break;
    // Any lower number would be an error from the cleanup that had replaced the one that started
    // it.
    ASSERT_EQ(message, "-1");
  }
  // Guards against a drawing that succeeds early because little of it reaches the backend, in
  // which case the loop would have tested next to nothing.
  EXPECT_GT(calls, 25);
  // After all those failures the renderer must still draw like a new one, so nothing from a broken
  // drawing may stay behind in it.
  EXPECT_EQ(Trace(svg, std::move(renderer)), Trace(svg));
}

}  // namespace
}  // namespace kivsvg::test
