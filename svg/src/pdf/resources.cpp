// A PDF shading only pads, and has no alpha. So a gradient that repeats or reflects gets its stops laid out
// many times along a longer axis, and the alpha of its stops becomes a second, grey shading in a soft mask.

#include "pdf/resources.h"

#include <algorithm>

#include <kiv/core/numbertext.h>
#include <kivsvg/geom.h>

#include "backend/imagerow.h"

namespace kivsvg {
namespace {

constexpr int MaxRepeats = 32;          // Cycles on each side of the gradient itself.
constexpr int MaxRepeatedStops = 1024;  // With more, there are fewer cycles.

// Keeps the high byte of each 16-bit channel and packs them with red on top: 0xFFFF, 0x8000, 0
// gives 0xFF8000.
kiv::TPDFColor PDFColorOf(TSVGColor color) {
  return static_cast<kiv::TPDFColor>((color.Red >> 8) << 16 | (color.Green >> 8) << 8 | color.Blue >> 8);
}

// The stops of one cycle. Where cycles meet, the colours at the ends must hold up to 0 and 1.
std::vector<kiv::TPDFColorStop> CycleOf(const TSVGGradient& gradient, bool alpha) {
  // The gradient must have a stop, or front() and back() below are undefined; PaintState asks
  // HasStops first. For alpha each stop turns grey, with all channels equal to its alpha, so its
  // luminosity is that alpha.
  std::vector<kiv::TPDFColorStop> stops;
  for (const TSVGGradientStop& stop : gradient.Stops) {
    const TSVGColor color = stop.EffectiveColor();
    stops.push_back(
        {stop.Offset, PDFColorOf(alpha ? TSVGColor{color.Alpha, color.Alpha, color.Alpha} : color)});
  }
  if (stops.front().Offset > 0) stops.insert(stops.begin(), {0, stops.front().Color});
  if (stops.back().Offset < 1) stops.push_back({1, stops.back().Color});
  return stops;
}

// The cycles from `first` up to but without `last`, pressed into 0 to 1.
std::vector<kiv::TPDFColorStop> GradientStops(const std::vector<kiv::TPDFColorStop>& cycle, bool reflect,
                                              int first, int last) {
  std::vector<kiv::TPDFColorStop> stops;
  for (int number = first; number < last; ++number) {
    // In C++ the remainder of a negative odd number is -1, so the test is against 0 and not for 1.
    const bool reversed = reflect && number % 2 != 0;
    for (size_t i = 0; i < cycle.size(); ++i) {
      const auto [offset, color] = cycle[reversed ? cycle.size() - 1 - i : i];
      // Reversed cycles are also walked backwards, which keeps the offsets rising. With cycles -1
      // to 1 reflected, a stop at 0.25 lands at 0.75 / 3 = 0.25, then 1.25 / 3, then 2.75 / 3.
      stops.push_back({(number - first + (reversed ? 1 - offset : offset)) / (last - first), color});
    }
  }
  return stops;
}

kiv::TPDFShading ShadingOf(const TSVGGradient& gradient, bool alpha) {
  const std::vector<kiv::TPDFColorStop> cycle = CycleOf(gradient, alpha);
  const bool radial = gradient.Kind == pkRadialGradient;
  // How many more cycles fit. A cycle of 100 stops leaves 10 - 1 = 9: all outwards for a radial
  // gradient, or 4 on each side of an axial one. A cycle of more than 1024 stops gives -1, which
  // the clamp makes 0.
  const int further = gradient.Spread == smPad ? 0 : static_cast<int>(MaxRepeatedStops / cycle.size()) - 1;
  const int repeats = std::clamp(radial ? further : further / 2, 0, MaxRepeats);
  // A radial gradient grows from its focal point, where the radius is 0, so there is nothing
  // before the first cycle.
  const int first = radial ? 0 : -repeats;
  const int last = repeats + 1;

  const TSVGPoint origin = radial ? gradient.FocalPoint : gradient.StartPoint;
  const TSVGPoint step = (radial ? gradient.StartPoint : gradient.EndPoint) - origin;
  const TSVGPoint start = origin + step * first;
  // Stretches the axis to match the stops pressed into 0 to 1, so the original cycle keeps its
  // place. For a radial gradient the centre and the radius grow by the same factor.
  const TSVGPoint end = origin + step * last;
  return {.Kind = radial ? kiv::pskRadial : kiv::pskAxial,
          .Start = {start.X, start.Y},
          .End = {end.X, end.Y},
          .EndRadius = gradient.Radius * last,
          .Stops = GradientStops(cycle, gradient.Spread == smReflect, first, last),
          .IsMask = alpha};
}

// Such a gradient has the offset 1 everywhere.
bool IsDegenerate(const TSVGGradient& gradient) {
  return gradient.Kind == pkRadialGradient ? gradient.Radius <= 0 : gradient.StartPoint == gradient.EndPoint;
}

// Nothing if the gradient collapses, as one in box units does on a horizontal line.
std::optional<TSVGMatrix> GradientToPixels(const TSVGGradient& gradient, const TSVGPath& path,
                                           const TSVGMatrix& matrix) {
  TSVGMatrix toUser = gradient.Transform;
  if (gradient.Units == guObjectBoundingBox) {
    TSVGPolyPath flat;
    // Flattened without the matrix, because the box is measured in the coordinates of the path.
    // The width of a stroke is not part of it.
    flat.Flatten(path, {}, SVGDefaultTolerance);
    if (flat.Bounds().IsEmpty()) return std::nullopt;
    // The gradient's own transform comes first, inside the unit box, and then the box is laid over
    // the path.
    toUser = toUser.Compose(TSVGGradient::BoxTransform(flat.Bounds()));
  }
  const TSVGMatrix toPixels = toUser.Compose(matrix);
  if (TSVGMatrix inverse; !toPixels.Invert(inverse)) return std::nullopt;
  return toPixels;
}

std::string MatrixKey(const TSVGMatrix& m) {
  std::string key;
  for (const double value : {m.A, m.B, m.C, m.D, m.E, m.F}) key += ';' + kiv::FloatToText(value);
  return key;
}

}  // namespace

std::optional<TPDFPaint> TPageResources::PaintState(const TSVGPaint& paint, const TSVGPath& path,
                                                    const TSVGMatrix& matrix, bool stroke, double opacity) {
  TPDFPaint result;
  kiv::TPDFGraphicsState state;
  double alpha = SVGClamp(opacity, 0, 1);

  TSVGGradient gradient;
  // A server without a gradient or without stops falls through to the plain colour of the paint.
  const bool isGradient =
      paint.Kind == spServer && paint.Server && paint.Server->GetGradient(gradient) && gradient.HasStops();
  const std::optional<TSVGMatrix> toPixels = isGradient ? GradientToPixels(gradient, path, matrix) : matrix;
  if (!toPixels) return std::nullopt;
  if (isGradient && !IsDegenerate(gradient)) {
    const TSVGMatrix toPage = toPixels->Compose(FPageMatrix);
    // The matrix is part of the key because a pattern is fixed to the page. In box units the same
    // gradient thus gets a pattern for each different box.
    const std::string key = paint.Server->GetPaintServerID() + MatrixKey(toPage);
    result.Pattern = PatternFor(gradient, toPage, false, key);
    // The alpha of the stops goes into the mask and the opacity into the constant alpha below; PDF
    // multiplies the two.
    state.SoftMaskForm = AlphaMaskFor(gradient, toPage, key);
    if (state.SoftMaskForm >= 0) state.SoftMask = kiv::psmLuminosity;
  } else {
    const TSVGColor color = isGradient ? gradient.ColorAt(1) : paint.Color;
    result.Color = PDFColorOf(color);
    // A plain colour needs no mask. At half of SVGOpaque and an opacity of 0.5 it paints with
    // 0.25. The divisor is a double to avoid integer division.
    alpha *= color.Alpha / double{SVGOpaque};
  }

  (stroke ? state.StrokeAlpha : state.FillAlpha) = alpha;
  if (alpha < 1 || state.SoftMask != kiv::psmNone) result.GraphicsState = FDocument.AddGraphicsState(state);
  return result;
}

int TPageResources::PatternFor(const TSVGGradient& gradient, const TSVGMatrix& toPage, bool alpha,
                               const std::string& key) {
  if (const int* known = kiv::FindValue(FPatternCache, key)) return *known;
  const int shading = FDocument.AddShading(ShadingOf(gradient, alpha));
  return FPatternCache[key] = FDocument.AddShadingPattern(shading, PDFMatrixOf(toPage));
}

// The number of a form that covers the page with the gradient's alpha; -1 if the gradient is opaque.
int TPageResources::AlphaMaskFor(const TSVGGradient& gradient, const TSVGMatrix& toPage,
                                 const std::string& key) {
  const auto isOpaque = [](const TSVGGradientStop& stop) { return stop.EffectiveColor().Alpha == SVGOpaque; };
  if (std::ranges::all_of(gradient.Stops, isOpaque)) return -1;

  kiv::TPDFForm& form = FDocument.AddForm(FPageBox);
  // The suffix keeps the grey pattern apart from the coloured one, which has the same matrix and
  // server.
  form.SetPatternFill(PatternFor(gradient, toPage, true, key + ";alpha"));
  form.MoveTo(FPageBox.Left, FPageBox.Bottom);
  form.LineTo(FPageBox.Right, FPageBox.Bottom);
  form.LineTo(FPageBox.Right, FPageBox.Top);
  form.LineTo(FPageBox.Left, FPageBox.Top);
  form.ClosePath();
  form.FillPath();
  return form.Number();
}

int TPageResources::ImageNumber(const ISVGImageSource& image) {
  // The address is the key, so an image has to stay alive and unchanged for as long as these
  // resources are in use.
  if (const int* known = kiv::FindValue(FImageNumbers, &image)) return *known;
  const int width = image.GetWidth();
  const int height = image.GetHeight();
  // No entry is made in the cache, and DrawImage skips an image with a negative number.
  if (width < 1 || height < 1) return -1;

  kiv::TBytes rgb;
  kiv::TBytes alpha;
  bool opaque = true;
  TSVGColorArray row(width);
  for (int y = 0; y < height; ++y) {
    SVGReadImageRow(image, y, row);
    for (const TSVGColor color : row) {
      for (const uint16_t channel : {color.Red, color.Green, color.Blue}) rgb.push_back(channel >> 8);
      alpha.push_back(color.Alpha >> 8);
      // Compares the full 16 bits, so a pixel just short of opaque keeps the alpha channel even if
      // its high byte is 255.
      opaque &= color.Alpha == SVGOpaque;
    }
  }
  if (opaque) alpha.clear();
  return FImageNumbers[&image] = FDocument.AddRawImage(width, height, rgb, alpha);
}

}  // namespace kivsvg
