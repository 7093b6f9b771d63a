// Evaluates the primitives of a chain in turn. A standard input is made when it is first asked for, and a
// result is dropped after the last primitive that reads it.

#include "filters/chain.h"

#include <cmath>
#include <vector>

#include "filters/primitives.h"
#include "soft/brush.h"
#include "soft/imageplane.h"

namespace kivsvg {
namespace {

// Colours are stored without alpha multiplied in, so each channel can go through the table by
// itself. Alpha is not a colour value and passes unchanged.
TPixel Turned(TPixel pixel, const TChannelTable<uint16_t>& table) {
  return {table[pixel.Red], table[pixel.Green], table[pixel.Blue], pixel.Alpha};
}

void SVGTurnSurface(TPlane& plane, const TChannelTable<uint16_t>& table) {
  plane.ForEach([&](TPixel& pixel, int, int) {
    if (pixel.Alpha != 0) pixel = Turned(pixel, table);
  });
}

// Runs one chain, once: Run moves planes out of the context and out of FPlanes, so a second call
// would find them gone. Results and standard inputs share FPlanes, results under their index from
// 0 up and standard inputs under negative codes.
class TChainRun {
 public:
  // The chain is held by reference and must outlive the run, while the context is taken over.
  TChainRun(const TSVGFilterChain& chain, TFilterContext context)
      : FChain(chain), FContext(std::move(context)) {}

  TPlane Run() {
    const int count = static_cast<int>(FChain.Primitives.size());
    std::map<int, int> lastReader;
    for (int index = 0; index < count; ++index) {
      // Later readers overwrite earlier ones. If primitive 1 reads 0, and primitive 2 reads 0 and
      // 1, both codes end at 2, so plane 0 survives primitive 1 and goes after primitive 2.
      for (const int code : InputsOf(index)) lastReader[code] = index;
    }
    for (int index = 0; index < count; ++index) {
      TPlane result = Evaluate(index);
      // Planes may be dropped only after Evaluate, which works on references to them. Standard
      // inputs stay for the whole run, because others may be derived from them and the source
      // graphic cannot be made twice.
      for (const int code : InputsOf(index)) {
        if (code >= 0 && lastReader[code] == index) FPlanes.erase(code);
      }
      // InputsOf lets through only lower indices, so an entry here means that a later primitive
      // reads this result. The last result is kept without a reader, since it is what the chain
      // returns.
      if (lastReader.contains(index) || index == count - 1) FPlanes[index] = std::move(result);
    }
    // This must come before the lookup below, which would otherwise ask for key -1.
    if (count == 0) return {};
    TPlane result = std::move(FPlanes[count - 1]);
    // Planes stay in linear RGB from one primitive to the next and are turned back once, here.
    if (FChain.LinearRGB) SVGTurnSurface(result, SVGSRGBOfChannel());
    return result;
  }

 private:
  // The input codes of a primitive, with SourceGraphic in place of any that names nothing.
  std::vector<int> InputsOf(int index) const {
    std::vector<int> codes = FChain.Primitives[index].Inputs;
    for (int& code : codes) {
      // A primitive may read only earlier results, which rules out cycles. For primitive 2, code 1
      // stays, while 2 or 3 becomes the source graphic.
      if (code >= index || code < fiStrokePaint) code = fiSourceGraphic;
    }
    return codes;
  }

  TPlane Evaluate(int index) {
    const TSVGFilterPrimitive& primitive = FChain.Primitives[index];
    const TSVGRect area = DeviceArea(index);
    // An infinity or a NaN in any edge carries into the sum, so one test covers all four. An
    // unbounded area becomes the whole frame.
    const bool bounded = std::isfinite(area.Left + area.Top + area.Right + area.Bottom);
    const TFilterSite site = SiteIn(bounded ? FContext.Frame.Touched(area) : FContext.Frame);
    // Leaving here saves making standard inputs that would not be used.
    if (site.Subregion.IsEmpty()) return {};

    const std::vector<int> codes = InputsOf(index);
    // A slot that the primitive leaves out reads the source graphic.
    const auto codeOf = [&](size_t slot) { return slot < codes.size() ? codes[slot] : fiSourceGraphic; };
    const auto input = [&](size_t slot) -> const TPlane& { return SurfaceOf(codeOf(slot)); };
    switch (primitive.Kind) {
      case fkFlood:
        return SVGFilterFlood(site, LitColour(primitive.Color), primitive.Opacity);
      case fkGaussianBlur:
        return SVGFilterBlur(site, input(0), primitive);
      case fkOffset:
        return SVGFilterOffset(site, input(0), primitive);
      case fkMerge: {
        std::vector<const TPlane*> inputs;
        // The pointers stay valid while further inputs are made, because inserting into a std::map
        // does not move its elements.
        for (const int code : codes) inputs.push_back(&SurfaceOf(code));
        return SVGFilterMerge(site, inputs);
      }
      case fkComposite:
        return SVGFilterComposite(site, input(0), input(1), primitive);
      case fkColorMatrix:
        return SVGFilterColorMatrix(site, input(0), primitive);
      case fkBlend:
        return SVGFilterBlend(site, input(0), input(1), primitive);
      case fkTile:
        // What repeats is the area of the input, not that of this primitive, so the code of the
        // input is passed on. A standard input has the filter region as its tile.
        return SVGFilterTile(site, input(0), DeviceArea(codeOf(0)));
      case fkImage:
        return InWorkingSpace(ImageOf(index, site, area));
      case fkMorphology:
        return SVGFilterMorphology(site, input(0), primitive);
      case fkComponentTransfer:
        return SVGFilterComponents(site, input(0), primitive);
      case fkTurbulence:
        return SVGFilterTurbulence(site, primitive);
      case fkDiffuseLighting:
      case fkSpecularLighting:
        return SVGFilterLighting(site, input(0), primitive, LitColour(primitive.Color));
      case fkConvolveMatrix:
        return SVGFilterConvolve(site, input(0), primitive);
      case fkDisplacementMap:
        return SVGFilterDisplace(site, input(0), input(1), primitive);
    }
    return {};
  }

  // The subregion of the primitive with this code, or else the filter region, in pixels.
  TSVGRect DeviceArea(int code) const {
    // The sign is tested first, as a negative code must not index the primitives.
    const bool own = code >= 0 && FChain.Primitives[code].HasSubregion;
    return (own ? FChain.Primitives[code].Subregion : FChain.Region).Transform(FChain.Matrix);
  }

  TFilterSite SiteIn(const TPixelBox& subregion) const {
    return {FContext.Account, FContext.Frame, subregion, FChain.Matrix, FChain.Matrix.MaxScale()};
  }

  TPlane ImageOf(int index, const TFilterSite& site, const TSVGRect& area) {
    // A plane drawn beforehand takes precedence over the image of the primitive. It is taken out
    // of the map so that it can be moved, which works because each primitive is evaluated once.
    if (auto drawn = FContext.Images.extract(index)) {
      drawn.mapped().Crop(site.Subregion);
      return std::move(drawn.mapped());
    }
    const TSVGFilterPrimitive& primitive = FChain.Primitives[index];
    if (!primitive.Image) return {};
    // The image is fitted to the whole area and not to the part inside the frame, so cutting at
    // the frame does not change its size or place.
    return SVGFilterImage(site, PlaneOf(*primitive.Image, site.Account), area, primitive.AspectRatio);
  }

  // Finds a plane or makes and keeps it. StandardInput may call back here for the plane it derives
  // from; that one is inserted before the outer emplace runs.
  const TPlane& SurfaceOf(int code) {
    const auto known = FPlanes.find(code);
    return known != FPlanes.end() ? known->second : FPlanes.emplace(code, StandardInput(code)).first->second;
  }

  TPlane StandardInput(int code) {
    switch (code) {
      case fiSourceAlpha:
        return AlphaOf(SurfaceOf(fiSourceGraphic));
      case fiBackgroundImage:
        if (!FChain.BackgroundEnabled) return {};
        return InWorkingSpace(BackgroundImage());
      case fiBackgroundAlpha:
        return AlphaOf(SurfaceOf(fiBackgroundImage));
      case fiFillPaint:
        return InWorkingSpace(PaintPlane(FChain.FillPaint, FChain.FillOpacity));
      case fiStrokePaint:
        return InWorkingSpace(PaintPlane(FChain.StrokePaint, FChain.StrokeOpacity));
      default: {
        // The source is moved out, not copied, so this may run only once. That holds because
        // SurfaceOf keeps the plane and Run does not drop it.
        TPlane source = std::move(FContext.Source);
        source.Crop(InputBox());
        return InWorkingSpace(std::move(source));
      }
    }
  }

  // What lies outside the filter region is no input to it.
  TPixelBox InputBox() const {
    const TSVGRect region = FChain.Region.Transform(FChain.Matrix);
    if (!std::isfinite(region.Left + region.Top + region.Right + region.Bottom)) return FContext.Frame;
    return FContext.Frame.Touched(region);
  }

  // The layers of the background laid on each other as they are, whatever opacity, clip or filter their
  // groups will have.
  TPlane BackgroundImage() const {
    const std::vector<const TPlane*>& layers = FContext.Background;
    if (layers.empty()) return {};
    const TPixelBox region = InputBox();
    TPixelBox box;
    // The result covers just the parts of the layers that lie in the region, which saves memory
    // for small layers.
    for (const TPlane* layer : layers) box = box.Union(layer->Box().Intersect(region));
    if (layers.size() == 1) return layers[0]->Copy(box, FContext.Account);
    TPlane result(box, FContext.Account);
    for (const TPlane* layer : layers) {
      // This box lies within both planes, so the two row pointers below can advance together
      // without bounds checks.
      const TPixelBox from = layer->Box().Intersect(box);
      FContext.Account.Charge(from.Area());
      for (int y = from.Top; y < from.Bottom; ++y) {
        const TPixel* in = layer->At(from.Left, y);
        TPixel* out = result.At(from.Left, y);
        for (int i = 0; i < from.Width(); ++i) BlendPixel(out[i], in[i], in[i].Alpha, FContext.Interpolation);
      }
    }
    return result;
  }

  TPlane AlphaOf(const TPlane& plane) const {
    TPlane result = plane.Copy(plane.Box(), FContext.Account);
    result.ForEach([](TPixel& pixel, int, int) { pixel = {0, 0, 0, pixel.Alpha}; });
    return result;
  }

  TPlane PaintPlane(const TSVGPaint& paint, double opacity) const {
    const TBrush brush(paint, FChain.Matrix, FChain.Bounds, FContext.PaintSample);
    if (!brush.Paints()) return {};
    TPlane result(FContext.Frame, FContext.Account);
    TSVGColorArray row(FContext.Frame.Right);
    result.ForEach([&](TPixel& pixel, int x, int y) {
      // One row is shaded at a time, when its first pixel comes up. This needs a frame that starts
      // at column 0 and a ForEach that goes along each row from left to right; otherwise a stale
      // row would be used.
      if (x == 0) brush.Shade(0, y, row);
      pixel = ToPixel(row[x]);
      pixel.Alpha = ToChannel(pixel.Alpha * opacity);
    });
    return result;
  }

  TPlane InWorkingSpace(TPlane plane) const {
    if (FChain.LinearRGB) SVGTurnSurface(plane, SVGLinearOfChannel());
    return plane;
  }

  // Colours given by a primitive must be in the same space as the pixels they are mixed with.
  TPixel LitColour(TSVGColor color) const {
    return FChain.LinearRGB ? Turned(ToPixel(color), SVGLinearOfChannel()) : ToPixel(color);
  }

  const TSVGFilterChain& FChain;
  TFilterContext FContext;
  std::map<int, TPlane> FPlanes;  // By input code.
};

}  // namespace

TPlane RunFilterChain(const TSVGFilterChain& chain, TFilterContext context) {
  return TChainRun(chain, std::move(context)).Run();
}

}  // namespace kivsvg
