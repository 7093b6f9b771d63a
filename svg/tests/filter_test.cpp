#include "rendering.h"

namespace kivsvg::test {
namespace {

// One row of four pixels: red, half-transparent blue, and two empty ones.
std::string Filtered(std::string_view primitives, std::string_view space = "sRGB") {
  TSVGFileImageResolver images;
  TSVGRenderer renderer;
  renderer.Images = &images;
  const std::string content = kiv::Format(R"svg(
      <filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='4' height='1'
              color-interpolation-filters='%s' color='lime'>%s</filter>
      <defs><rect id='dot' x='3' width='1' height='1' fill='white'/></defs>
      <g enable-background='new'>
        <g filter='url(#f)' fill='lime' stroke='white' stroke-opacity='.5' stroke-width='0'>
          <rect width='1' height='1' fill='red'/><rect x='1' width='1' height='1' fill='blue' opacity='.5'/>
      </g></g>)svg",
                                          space, primitives);
  return Hex(Draw(Svg(4, 1, content), std::move(renderer)));
}

TEST(Filters, PrimitivesGiveTheValuesWorkedOutByHand) {
  const std::string overLime = "<feFlood flood-color='lime' x='1' width='2' result='g'/>";
  const auto withLime = [&](std::string_view rest) {
    return overLime + kiv::Format("<%s in='SourceGraphic' in2='G'/>", rest);
  };
  const std::string png = DataURI("image/png", Png({kiv::colBlack, kiv::colWhite}));
  const std::pair<std::string, const char*> cases[] = {
      {"<feFlood flood-color='currentColor' flood-opacity='.2' x='1' width='2'/>",
       "00000000 00ff0033 00ff0033 00000000"},
      {"<feOffset dx='1.5'/>", "00000000 00000000 ff0000ff 0000ff80"},
      {"<feOffset in='SourceAlpha' dx='-1'/>", "00000080 00000000 00000000 00000000"},
      {"<feOffset in='StrokePaint' width='1'/>", "ffffff80 00000000 00000000 00000000"},
      // Boxes of 2, 2 and 3 pixels, each cut off by the frame: alpha 1 .5 0 0 becomes .375 .4167 .2083 .0417.
      {"<feGaussianBlur in='SourceAlpha' stdDeviation='1 0'/>", "00000060 0000006a 00000035 0000000b"},
      {overLime + "<feMerge><feMergeNode/><feMergeNode in='SourceGraphic'/></feMerge>",
       "ff0000ff 007f80ff 00ff00ff 00000000"},
      {withLime("feComposite operator='in'"), "00000000 0000ff80 00000000 00000000"},
      {withLime("feComposite operator='out'"), "ff0000ff 00000000 00000000 00000000"},
      {withLime("feComposite operator='atop'"), "00000000 007f80ff 00ff00ff 00000000"},
      {withLime("feComposite operator='xor'"), "ff0000ff 00ff007f 00ff00ff 00000000"},
      {withLime("feComposite operator='arithmetic' k2='.8' k4='.2'"), "ff3333ff 5555ff99 ffffff33 ffffff33"},
      {withLime("feBlend mode='multiply'"), "ff0000ff 007f00ff 00ff00ff 00000000"},
      {withLime("feBlend mode='screen'"), "ff0000ff 00ff80ff 00ff00ff 00000000"},
      {withLime("feBlend mode='darken'"), "ff0000ff 007f00ff 00ff00ff 00000000"},
      {"<feColorMatrix type='saturate' values='0'/>", "363636ff 12121280 00000000 00000000"},
      {"<feColorMatrix type='hueRotate' values='90'/>", "005b00ff ff002580 00000000 00000000"},
      {"<feColorMatrix type='luminanceToAlpha'/>", "00000036 00000012 00000000 00000000"},
      {"<feColorMatrix values='0 0 1 0 0  0 0 0 0 .2  1 0 0 0 0  0 0 0 0 1'/>",
       "0033ffff ff3300ff 003300ff 003300ff"},
      {"<feComponentTransfer><feFuncR type='table' tableValues='.2 .4'/><feFuncG type='linear' "
       "intercept='.6'/>"
       "<feFuncB type='discrete' tableValues='1 0'/><feFuncA type='gamma' "
       "exponent='2'/></feComponentTransfer>",
       "6699ffff 33990040 00000000 00000000"},
      {"<feOffset x='1' width='2'/><feTile/>", "00000000 0000ff80 00000000 0000ff80"},
      // Without a subregion of its own, a primitive takes the union of those of its inputs.
      {overLime + "<feOffset in='g' dx='1'/>", "00000000 00000000 00ff00ff 00000000"},
      {overLime + "<feOffset in='g' dx='1' width='3'/>", "00000000 00000000 00ff00ff 00ff00ff"},
      {"<feImage href='#dot'/>", "00000000 00000000 00000000 ffffffff"},
      // An element is drawn as a use element at the subregion's corner would draw it.
      {"<feImage x='-2' href='#dot'/>", "00000000 ffffffff 00000000 00000000"},
      {"<feImage preserveAspectRatio='none' href='" + png + "'/>", "000000ff 000000ff ffffffff ffffffff"},
      {"<feMorphology operator='dilate' radius='1 0'/>", "ff00ffff ff00ffff 0000ff80 00000000"},
      {"<feMorphology in='FillPaint' radius='1 0'/>", "00000000 00ff00ff 00ff00ff 00000000"},
      {"<feMorphology radius='-1'/>", "00000000 00000000 00000000 00000000"},
      {"<feConvolveMatrix order='3 1' kernelMatrix='0 0 1'/>", "ff0000ff ff0000ff 0000ff80 00000000"},
      {"<feConvolveMatrix order='3 1' kernelMatrix='1 0 0' edgeMode='wrap'/>",
       "0000ff80 00000000 00000000 ff0000ff"},
      {"<feConvolveMatrix order='3 1' kernelMatrix='1 1 1' edgeMode='none'/>",
       "aa005580 aa005580 0000ff2b 00000000"},
      {"<feConvolveMatrix order='65536' kernelMatrix='1'/>", "ff0000ff 0000ff80 00000000 00000000"},
      {"<feConvolveMatrix order='3 1' targetX='3' kernelMatrix='0 0 1'/>",
       "00000000 00000000 00000000 00000000"},
      {"<feFlood flood-color='#008000'/><feDisplacementMap in='SourceGraphic' scale='2' xChannelSelector='R' "
       "yChannelSelector='G'/>",
       "00000000 ff0000ff 0000ff80 00000000"},
      {"<feTurbulence type='fractalNoise' numOctaves='0' width='1'/>", "80808080 00000000 00000000 00000000"},
      // The slopes are .5, 1, .5 and 0, so that the normals have a z of .8944, .7071, .8944 and 1. The
      // colours of specular light are premultiplied by its alpha, its brightest colour.
      {"<feDiffuseLighting lighting-color='red'><feDistantLight elevation='90'/></feDiffuseLighting>",
       "e40000ff b40000ff e40000ff ff0000ff"},
      {"<feSpecularLighting specularConstant='.8' specularExponent='2' lighting-color='blue'>"
       "<feDistantLight elevation='90'/></feSpecularLighting>",
       "0000ffa3 0000ff66 0000ffa3 0000ffcc"},
      // Outside 1 to 128 a specular exponent is an error.
      {"<feSpecularLighting specularExponent='0'><feDistantLight elevation='90'/></feSpecularLighting>",
       "00000000 00000000 00000000 00000000"},
      {"<feDiffuseLighting surfaceScale='0'><fePointLight z='4'/></feDiffuseLighting>",
       "ffffffff f7f7f7ff e4e4e4ff ccccccff"},
      {"<feDiffuseLighting surfaceScale='0'><feSpotLight z='4' limitingConeAngle='30'/></feDiffuseLighting>",
       "ffffffff f0f0f0ff ccccccff 000000ff"},
  };
  for (const auto& [primitives, expected] : cases) EXPECT_EQ(Filtered(primitives), expected) << primitives;
}

TEST(Filters, WorkInLinearLightUnlessToldOtherwise) {
  EXPECT_EQ(Filtered("<feFlood flood-color='#808080' width='1'/>", "linearRGB").substr(0, 8), "808080ff");
  EXPECT_EQ(Filtered("<feColorMatrix type='saturate' values='0'/>", "linearRGB").substr(0, 8), "7f7f7fff");
}

TEST(Filters, TurbulenceIsThatOfAnotherRenderer) {
  for (const char* attributes :
       {"baseFrequency='.05 .08' numOctaves='3' seed='-5'",
        "baseFrequency='.05 .08' type='fractalNoise' numOctaves='2' seed='7'", "baseFrequency='.05 -.01'"}) {
    const std::string svg = kiv::Format(R"svg(<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>
        <filter id='f' color-interpolation-filters='sRGB'><feTurbulence %s/></filter>
        <rect width='40' height='40' filter='url(#f)'/></svg>)svg",
                                        attributes);
    EXPECT_LT(MeanDifference(Draw(svg), DrawnByPeer(svg)), 1) << attributes;
  }
}

TEST(Filters, StayInsideTheClipAndKeepTheirImagesApart) {
  const std::string clipped = Letters(Draw(Svg(8, 1, R"svg(
      <clipPath id='c'><path d='M0 0H2V1H0z M3 0H4V1H3z'/></clipPath>
      <filter id='f' x='-1' width='4'><feGaussianBlur stdDeviation='2 0'/></filter>
      <rect width='4' height='1' clip-path='url(#c)' filter='url(#f)'/>)svg")));
  EXPECT_EQ(clipped, "??.?....");

  // The filter reads all that its element draws, and only its result is clipped.
  EXPECT_EQ(Letters(Draw(Svg(8, 1, R"svg(
      <clipPath id='c'><rect x='2' width='4' height='1'/></clipPath>
      <filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='8' height='1'><feOffset dx='2'/></filter>
      <g clip-path='url(#c)' filter='url(#f)'>
        <rect width='4' height='1' fill='red'/><rect x='4' width='4' height='1' fill='blue'/></g>)svg"))),
            "..RRRR..");

  EXPECT_EQ(Letters(Draw(Svg(3, 1, R"svg(
      <defs><rect id='r' width='1' height='1' fill='red'/><rect id='b' x='2' width='1' height='1' fill='blue'/></defs>
      <filter id='outer' x='0' y='0' width='1' height='1'><feImage href='#r'/><feBlend in2='SourceGraphic'/></filter>
      <filter id='inner' x='0' y='0' width='1' height='1'><feImage href='#b'/></filter>
      <g filter='url(#outer)'><rect width='3' height='1' filter='url(#inner)'/></g>)svg"))),
            "R.B");
}

TEST(Filters, ReadOnlyTheirRegionAndMeasureInTheirUnits) {
  // What lies outside the filter region is no input: the red pixel does not move into it.
  EXPECT_EQ(Letters(Draw(Svg(4, 1, R"svg(
      <filter id='f' filterUnits='userSpaceOnUse' x='1' y='0' width='3' height='1'><feOffset dx='1'/></filter>
      <g filter='url(#f)'><rect width='1' height='1' fill='red'/><rect x='1' width='1' height='1' fill='blue'/>
      </g>)svg"))),
            "..B.");

  // Under primitiveUnits="objectBoundingBox" a radius is a fraction of the box: a quarter of 4 is 1.
  EXPECT_EQ(Letters(Draw(Svg(8, 1, R"svg(
      <filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='8' height='1'
              primitiveUnits='objectBoundingBox'><feMorphology operator='dilate' radius='.25 0'/></filter>
      <rect x='2' width='4' height='1' filter='url(#f)'/>)svg"))),
            ".KKKKKK.");
}

// The background is what the groups from the one that starts it down to the filter have drawn, laid on each
// other without their opacity: not the blue beneath the group, and the red of the group under the half-opaque
// one that holds the filter. What lies outside the filter region is not read.
TEST(Filters, ReadTheBackgroundOnlyWhereItIsEnabled) {
  const std::tuple<const char*, const char*, const char*> cases[] = {{"new", "-9", "BRg.rg"},
                                                                     {"new 0 0 6 1", "-9", "BRg.rg"},
                                                                     {"accumulate", "-9", "BRg..."},
                                                                     {"new 0 0 6 -1", "-9", "BRg..."},
                                                                     {"new", "0", "BRg..g"}};
  for (const auto& [value, left, expected] : cases) {
    EXPECT_EQ(Letters(Draw(Svg(6, 1,
                               kiv::Format(R"svg(
        <filter id='f' x='%s' width='20'><feOffset in='BackgroundImage' dx='3'/></filter>
        <rect width='1' height='1' fill='blue'/>
        <g enable-background='%s'><rect x='1' width='1' height='1' fill='red'/>
          <g opacity='.5'><rect x='2' width='1' height='1' fill='lime'/>
            <rect x='2' width='1' height='1' filter='url(#f)'/></g></g>)svg",
                                           left, value)))),
              expected)
        << value;
  }

  // A group's own enable-background starts a background for its content, not for its filter.
  EXPECT_EQ(Letters(Draw(Svg(6, 1, R"svg(
      <filter id='f' x='-9' width='20'><feOffset in='BackgroundImage' dx='3'/></filter>
      <rect width='1' height='1' fill='blue'/>
      <g enable-background='new'><rect x='1' width='1' height='1' fill='red'/>
        <g enable-background='new' filter='url(#f)'><rect x='2' width='1' height='1' fill='lime'/></g></g>)svg"))),
            "BR..R.");

  // The root lays the background on the frame itself, blue included, with no layer of its own; a group needs
  // one.
  EXPECT_EQ(Letters(Draw(R"svg(<svg width='6' height='1' enable-background='new'>
      <filter id='f' x='-9' width='20'><feOffset in='BackgroundImage' dx='3'/></filter>
      <rect width='1' height='1' fill='blue'/><rect x='1' width='1' height='1' fill='red'/>
      <g opacity='.5'><rect x='2' width='1' height='1' fill='lime'/>
        <rect x='2' width='1' height='1' filter='url(#f)'/></g></svg>)svg")),
            "BRgbrg");
  const auto layers = [](const char* root, const char* group) {
    return LinesOf(
        Trace(kiv::Format("<svg width='1' height='1'%s><g%s><rect width='1' height='1'/></g></svg>", root,
                          group)),
        "push-layer");
  };
  EXPECT_EQ(layers(" enable-background='new'", ""), "");
  EXPECT_NE(layers("", " enable-background='new'"), "");
}

}  // namespace
}  // namespace kivsvg::test
