// From an SVG file to a PNG file, as a whole process, beside rsvg-convert at the same size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>

#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kiv/test/bench.h>
#include <kiv/test/process.h>

namespace {

using kiv::Format;

constexpr char IconFolder[] = "/usr/share/icons/Adwaita/scalable";

// There is no width or height, only a view box, so the drawings are laid out in 1000 by 1000 units
// whatever the --width of the output.
std::string Page(std::string_view content) {
  return kiv::Concat("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1000 1000'>", content, "</svg>");
}

// Small curved shapes, half of them translucent and a third of them stroked.
std::string Paths() {
  // The fixed seed makes the same drawing each time it is called, so both programs convert equal
  // input.
  std::mt19937 random(1);
  // Steps run from -20.0 to 19.9 in tenths: a remainder of 0 gives -20 and 399 gives 19.9.
  const auto step = [&] { return static_cast<int>(random() % 400) / 10.0 - 20; };
  std::string content;
  for (int i = 0; i < 20000; ++i) {
    // The d attribute is left open here. The loop below appends three curves to it, and z closes
    // the shape and the element.
    content +=
        Format("<path fill='#%06x' fill-opacity='%s' stroke='%s' d='M%d %d", random() % 0x1000000,
               i % 2 == 0 ? "1" : ".6", i % 3 == 0 ? "black" : "none", random() % 1000, random() % 1000);
    for (int curve = 0; curve < 3; ++curve) {
      // These are relative curves, each starting where the last one ended, so a shape reaches at
      // most 60 units from its start in either direction.
      content += Format("c%.1f %.1f %.1f %.1f %.1f %.1f", step(), step(), step(), step(), step(), step());
    }
    content += "z'/>";
  }
  return Page(content);
}

std::string Text() {
  constexpr char Line[] =
      "Pack my box with five dozen liquor jugs; <tspan font-weight='bold'>how vexingly quick</tspan> daft "
      "zebras jump! "
      "Sphinx of black quartz, judge my vow. The five boxing wizards jump quickly over the lazy dog. ";
  std::string content = "<g font-family='DejaVu Serif' font-size='5'>";
  // Baselines run from 8 to 998 in steps of 6, which makes 166 lines, each holding the sentence
  // twice.
  for (int y = 8; y < 1000; y += 6) content += Format("<text x='10' y='%d'>%s%s</text>", y, Line, Line);
  return Page(content + "</g>");
}

// Arabic joins and Hebrew runs right to left among numbers and Latin words, so each line is reordered and
// shaped.
std::string ShapedText() {
  constexpr char Arabic[] =
      "مرحبا بالعالم، هذا نص عربي طويل للاختبار في <tspan fill='navy'>سطر</tspan> واحد. ";
  constexpr char Hebrew[] = "שלום עולם, זה טקסט בעברית (עם 123 מספרים) and some English words. ";
  std::string content = "<g font-family='DejaVu Sans' font-size='5'>";
  for (int y = 8; y < 1000; y += 6) {
    // The remainder of y by 12 is 8, 2, 8, 2 and so on, so the two scripts take turns.
    const char* line = y % 12 == 8 ? Arabic : Hebrew;
    content += Format("<text x='10' y='%d'>%s%s%s</text>", y, line, line, line);
  }
  return Page(content + "</g>");
}

std::string Filters() {
  // In the bevel, a primitive without an in attribute takes the result before it: the offset moves
  // the blur to make the shadow, and the first composite cuts the highlight to the shape. The
  // arithmetic one then adds highlight and source, as k2 and k3 are 1, and the merge lays this
  // over the shadow.
  std::string content = R"(
      <filter id='glow'><feGaussianBlur stdDeviation='12'/></filter>
      <filter id='bevel'><feGaussianBlur in='SourceAlpha' stdDeviation='5' result='blur'/>
        <feOffset dx='6' dy='6' result='shadow'/>
        <feSpecularLighting in='blur' surfaceScale='6' specularExponent='20'>
          <fePointLight x='-500' y='-900' z='1500'/></feSpecularLighting>
        <feComposite in2='SourceAlpha' operator='in'/>
        <feComposite in2='SourceGraphic' operator='arithmetic' k2='1' k3='1' result='lit'/>
        <feMerge><feMergeNode in='shadow'/><feMergeNode in='lit'/></feMerge></filter>
      <g filter='url(#glow)'><rect x='50' y='50' width='900' height='900' fill='#9cf'/>
        <circle cx='500' cy='500' r='350' fill='#fc6'/></g>)";
  for (int i = 0; i < 9; ++i) {
    // Nine circles in a three by three grid: number 5 has its centre at 800, 500 and the colour
    // #c53. The digit goes straight into the colour, so a tenth circle would still need i to have
    // one digit.
    content += Format("<circle cx='%d' cy='%d' r='120' fill='#c%d3' filter='url(#bevel)'/>",
                      200 + i % 3 * 300, 200 + i / 3 * 300, i);
  }
  return Page(content);
}

// Large shapes filled with linear and radial gradients of three stops, each way of spreading, some
// translucent.
std::string Gradients() {
  constexpr const char* Spreads[] = {"pad", "reflect", "repeat"};
  std::string content;
  for (int i = 0; i < 12; ++i) {
    // The factors keep each colour part within two hex digits: for the last gradient, i * 20 is
    // 220, or dc, and i * 15 is 165, or a5. From i = 13 on, i * 20 would take three digits and
    // spoil the colour.
    content += Format(
        "<linearGradient id='l%d' x2='1' y2='%d' spreadMethod='%s'><stop stop-color='#%02x3060'/>"
        "<stop offset='.5' stop-color='#f0c0%02x' stop-opacity='.7'/><stop offset='1' stop-color='#2050a0'/>"
        "</linearGradient><radialGradient id='r%d' cx='.4' cy='.5' r='.6' fx='.3' fy='.3'>"
        "<stop stop-color='white'/><stop offset='1' stop-color='#%02x0080' "
        "stop-opacity='.6'/></radialGradient>",
        i, i % 3, Spreads[i % 3], i * 20, i * 15, i, i * 20);
  }
  for (int i = 0; i < 12; ++i) {
    // The rectangles are nested about the centre of the page. The last starts at 220 and is 560
    // wide, so it ends at 780, as far from the right edge as from the left.
    content += Format("<rect x='%d' y='%d' width='%d' height='%d' fill='url(#l%d)'/>", i * 20, i * 20,
                      1000 - i * 40, 1000 - i * 40, i);
    content += Format("<circle cx='500' cy='500' r='%d' fill='url(#r%d)'/>", 500 - i * 30, i);
  }
  return Page(content);
}

// Large letters W stroked with round joins, drawn small, so that much of the work is in the joins.
std::string Letters() {
  std::mt19937 random(2);
  std::string content;
  for (int i = 0; i < 4000; ++i) {
    // The four segments span 160 by 240 units, and the start stays below 800 and 700, so the
    // middle line of each letter lies within the page. At the output width of 200 the stroke of 30
    // units is 6 pixels wide.
    content += Format(
        "<path d='M%d %dl40 240 40-180 40 180 40-240' fill='none' stroke='#%06x' stroke-width='30' "
        "stroke-linejoin='round'/>",
        random() % 800, random() % 700, random() % 0x1000000);
  }
  return Page(content);
}

// A gradient of 5,000 stops of random colours, over the whole page.
std::string ManyStops() {
  std::mt19937 random(3);
  std::string stops;
  for (int i = 0; i < 5000; ++i) {
    // Dividing by 4999 puts the first stop at 0 and the last at 1. Neighbours are about 0.0002
    // apart, so six decimals keep them distinct, and even at 4,000 pixels there is more than one
    // stop to a pixel.
    stops += Format("<stop offset='%.6f' stop-color='#%06x'/>", i / 4999.0, random() % 0x1000000);
  }
  return Page(Format(
      "<linearGradient id='g'>%s</linearGradient><rect width='1000' height='1000' fill='url(#g)'/>", stops));
}

// One thin line of 20,000 segments that wanders to and fro, with round joins.
std::string DenseStroke() {
  std::mt19937 random(4);
  // The cast comes before the subtraction because the generator is unsigned, and a remainder below
  // 100 would wrap round to a huge number. Steps run from -100 to 100.
  const auto step = [&] { return static_cast<int>(random() % 201) - 100; };
  std::string path = "M500 500";
  for (int i = 0, x = 500, y = 500; i < 20000; ++i) {
    // Clamping keeps the line on the page: from x = 30, a step of -100 ends at 0.
    x = std::clamp(x + step(), 0, 1000);
    y = std::clamp(y + step(), 0, 1000);
    path += Format("L%d %d", x, y);
  }
  return Page(
      Format("<path d='%s' fill='none' stroke='#036' stroke-width='3' stroke-linejoin='round'/>", path));
}

// A clip path clipped by another, which is clipped by a third, over the page.
std::string NestedClips() {
  // The rectangle is seen only where all three clips overlap, so drawing it means following the
  // chain from c3 through c2 to c1.
  return Page(R"(<clipPath id='c1'><circle cx='500' cy='500' r='450'/></clipPath>
      <clipPath id='c2' clip-path='url(#c1)'><rect x='100' y='100' width='800' height='700'
        transform='rotate(10 500 500)'/></clipPath>
      <clipPath id='c3' clip-path='url(#c2)'><ellipse cx='500' cy='500' rx='480' ry='300'/></clipPath>
      <rect width='1000' height='1000' fill='#48c' clip-path='url(#c3)'/>)");
}

// Forty groups side by side, each translucent over almost all of the page, with a rectangle of a faint colour
// and a growing circle.
std::string TranslucentGroups() {
  std::string content;
  for (int i = 0; i < 40; ++i) {
    // Each group starts 10 units further in but still ends at 1000. The fill has eight hex digits,
    // the last two being its alpha, which goes from 0x10 to 0xa9 and so always fills two digits.
    content += Format(
        "<g opacity='0.8'><rect x='%d' y='%d' width='%d' height='%d' fill='#%02x%02x%02x%02x'/>"
        "<circle cx='500' cy='500' r='%d' fill='#fc0'/></g>",
        i * 10, i * 10, 1000 - i * 10, 1000 - i * 10, i * 5 % 256, 0x88, 0x88, 0x11 * (i % 10) + 0x10,
        50 + i * 10);
  }
  return Page(content);
}

// A page of 62,500 dots as a pattern, as charting programs fill their backgrounds.
std::string Dots() {
  // Tiles of 4 units go 250 times into each side of the page.
  return Page(
      "<pattern id='d' width='4' height='4' patternUnits='userSpaceOnUse'><circle cx='2' cy='2' r='1.2' "
      "fill='#1f77b4'/></pattern><rect width='1000' height='1000' fill='#fff'/><rect width='1000' "
      "height='1000' fill='url(#d)'/>");
}

// A button's worth of text, for which finding the font is most of the work.
std::string Label() {
  // This one has a size of its own instead of using Page, and is converted at that same width of
  // 200.
  return "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='60'><rect width='200' height='60' "
         "rx='8' fill='#eee'/><text x='100' y='38' font-family='sans-serif' font-size='20' "
         "text-anchor='middle'>Save changes</text></svg>";
}

// The time of an iteration is the geometric mean over the files.
void Convert(benchmark::State& state, const std::vector<std::string>& files, const char* width, bool ours) {
  const kiv::test::TTempFolder folder;
  const std::string output = folder.PathOf("out.png");
  for (auto _ : state) {
    double logSum = 0;
    for (const std::string& file : files) {
      const auto start = std::chrono::steady_clock::now();
      // The time covers starting the process, reading the file, drawing, and writing the PNG. Each
      // conversion overwrites the same output file.
      kiv::test::OutputOf(
          ours ? kiv::test::TCommand{kiv::test::ProgramPath("svg_render"), file, output, "--width", width}
               : kiv::test::TCommand{"rsvg-convert", file, "-o", output, "--width", width});
      // The exponential of the mean logarithm is the geometric mean: 0.1 and 0.4 seconds give 0.2.
      // A file that is twice as fast thus counts equally, be it large or small.
      logSum += std::log(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // The list of files must not be empty, or this divides zero by zero.
    state.SetIterationTime(std::exp(logSum / static_cast<double>(files.size())));
  }
}

void Icons(benchmark::State& state, bool ours) {
  std::vector<std::string> files;
  // The iterator throws if the folder does not exist. The order in which it finds files does not
  // matter to the mean.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(IconFolder)) {
    if (entry.path().extension() == ".svg") files.push_back(entry.path());
  }
  Convert(state, files, "512", ours);
}

// A compressed icon of many gradients and paths, from Debian's imagemagick-6.q16.
void CompressedIcon(benchmark::State& state, bool ours) {
  Convert(state, {"/usr/share/icons/hicolor/scalable/apps/display-im6.q16.svgz"}, "2000", ours);
}

// The drawing is made and written once, before the timed loop in Convert.
void Drawing(benchmark::State& state, std::string (*make)(), const char* width, bool ours) {
  const kiv::test::TTempFolder folder;
  Convert(state, {folder.Write("in.svg", make())}, width, ours);
}

// The benchmarks are registered by the initialiser of this constant, whose value means nothing.
[[maybe_unused]] const bool Registered = [] {
  // The function and its arguments are passed on to RegisterBenchmark, which calls it with the
  // state in front. Without UseManualTime the times set by Convert would be ignored.
  const auto add = [](const std::string& name, int iterations, auto... call) {
    benchmark::RegisterBenchmark(name.c_str(), call...)
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
  };
  for (const bool ours : {true, false}) {
    const std::string who = ours ? "/kiv" : "/rsvg-convert";
    // One iteration is enough here, as it already converts the whole folder.
    add("Icons" + who, 1, Icons, ours);
    add("Paths" + who, 3, Drawing, Paths, "2000", ours);
    add("Text" + who, 3, Drawing, Text, "2000", ours);
    add("ShapedText" + who, 3, Drawing, ShapedText, "2000", ours);
    add("Filters" + who, 3, Drawing, Filters, "2000", ours);
    add("Gradients" + who, 3, Drawing, Gradients, "2000", ours);
    add("Letters" + who, 10, Drawing, Letters, "200", ours);
    add("CompressedIcon" + who, 3, CompressedIcon, ours);
    add("ManyStops" + who, 3, Drawing, ManyStops, "4000", ours);
    add("DenseStroke" + who, 3, Drawing, DenseStroke, "2000", ours);
    add("NestedClips" + who, 3, Drawing, NestedClips, "8000", ours);
    add("TranslucentGroups" + who, 3, Drawing, TranslucentGroups, "4000", ours);
    add("Label" + who, 30, Drawing, Label, "200", ours);
    add("Dots" + who, 5, Drawing, Dots, "2000", ours);
  }
  return true;
}();

// Each name is one that Registered puts together from a drawing and a program. The titles repeat
// the output widths given there, so a change of width belongs in both places.
[[maybe_unused]] const bool Targets = kiv::test::Compare({
    {"Adwaita icons at 512, geometric mean", "Icons/kiv", "Icons/rsvg-convert", 0.75},
    {"20,000 paths at 2,000", "Paths/kiv", "Paths/rsvg-convert", 1.5},
    {"A page of text at 2,000", "Text/kiv", "Text/rsvg-convert", 1.5},
    {"Arabic and Hebrew text at 2,000", "ShapedText/kiv", "ShapedText/rsvg-convert", 1},
    {"Blur and lighting at 2,000", "Filters/kiv", "Filters/rsvg-convert", 1.5},
    {"Large gradient fills at 2,000", "Gradients/kiv", "Gradients/rsvg-convert", 1},
    {"display-im6.q16.svgz at 2,000", "CompressedIcon/kiv", "CompressedIcon/rsvg-convert", 1},
    {"4,000 stroked W with round joins at 200", "Letters/kiv", "Letters/rsvg-convert", 1},
    {"A gradient of 5,000 stops at 4,000", "ManyStops/kiv", "ManyStops/rsvg-convert", 1},
    {"A stroke of 20,000 segments with round joins at 2,000", "DenseStroke/kiv", "DenseStroke/rsvg-convert",
     1},
    {"Clip paths three deep at 8,000", "NestedClips/kiv", "NestedClips/rsvg-convert", 1},
    {"40 translucent groups over the page at 4,000", "TranslucentGroups/kiv",
     "TranslucentGroups/rsvg-convert", 1},
    {"A label of two words at 200", "Label/kiv", "Label/rsvg-convert", 1},
    {"A pattern of 62,500 dots at 2,000", "Dots/kiv", "Dots/rsvg-convert", 1},
});

}  // namespace
