// A pattern is drawn as its content, once for each tile, inside a clip of what it paints.

#include <algorithm>
#include <climits>
#include <cmath>

#include <kivsvg/limits.h>

#include "render/frame.h"

namespace kivsvg {
namespace {

struct TTiling {
  TSVGRect First;  // The top left tile.
  int Columns;
  int Rows;
  TSVGMatrix Content;    // From the content to a tile at the origin.
  TSVGMatrix Transform;  // From the tiles to user space.
};

// The tiles that touch `cover`; nothing if there are none or more than `maxTiles`.
std::optional<TTiling> TilingOf(const TSVGElement& pattern, const TSVGRect& box, const TSVGRect& cover,
                                const TSVGLengthContext& context, double maxTiles) {
  const TSVGMatrix toBox{box.Width(), 0, 0, box.Height(), box.Left, box.Top};
  const TSVGRect tile = IsBoxUnits(pattern, "patternUnits", true) ? BoxRectOf(pattern).Transform(toBox)
                                                                  : RectOf(pattern, context);
  const TSVGMatrix transform = TSVGMatrixReadHelper::ReadAttributeNamed(pattern, "patternTransform");
  TSVGMatrix inverse;
  if (cover.IsEmpty() || tile.IsEmpty() || !transform.Invert(inverse)) return std::nullopt;

  const TSVGRect area = cover.Transform(inverse);
  const double width = tile.Width();
  const double height = tile.Height();
  const double column = std::floor((area.Left - tile.Left) / width);
  const double row = std::floor((area.Top - tile.Top) / height);
  const double columns = std::ceil((area.Right - tile.Left) / width) - column;
  const double rows = std::ceil((area.Bottom - tile.Top) / height) - row;
  // No more than an int can count, whatever the effort allows.
  if (!(columns >= 1 && rows >= 1 && columns * rows <= std::min(maxTiles, double{INT_MAX})))
    return std::nullopt;

  TSVGMatrix content;
  if (const TSVGRect viewBox = ViewBoxOf(pattern); !viewBox.IsEmpty()) {
    content = TSVGPreserveAspectRatioReadHelper::ReadAttribute(pattern).ViewBoxTransform(
        viewBox, {0, 0, width, height});
  } else if (IsBoxUnits(pattern, "patternContentUnits")) {
    content = TSVGMatrix::Scaling(box.Width(), box.Height());
  }
  return TTiling{TSVGRect::CreateSize(tile.Left + column * width, tile.Top + row * height, width, height),
                 static_cast<int>(columns), static_cast<int>(rows), content, transform};
}

// Of the pixels that a tile covers, at most those of a frame.
size_t TileEffort(const TSVGRect& tile, const TSVGMatrix& matrix) {
  const double area = std::abs(matrix.Determinant()) * tile.Width() * tile.Height();
  return static_cast<size_t>(std::clamp(area, 0.0, double{MaxSurfacePixels}) / PixelsPerEffort);
}

}  // namespace

// Markers are measured in no bounds, so content that has them is always clipped to its tile; the content
// that a `use` brings is not looked into. Content takes its style from the pattern's own ancestors, so the
// answer holds for every use of the pattern.
bool TFrame::HoldsMarkers(const TSVGElement& pattern) {
  if (const bool* known = kiv::FindValue(FPatternsWithMarkers, &pattern)) return *known;
  const auto hasMarkers = [&](const TSVGElement& element) {
    const TSVGComputedStyle& style = StyleOf(element);
    return !style.MarkerStart.empty() || !style.MarkerMid.empty() || !style.MarkerEnd.empty();
  };
  bool found = false;
  for (const TSVGElement& element : pattern.Subtree()) {
    if (!Spend() || hasMarkers(element)) {
      found = true;
      break;
    }
  }
  return FPatternsWithMarkers[&pattern] = found;
}

// The tile is drawn once, at about the size that it has in the frame, and laid as an image, so that
// tiles join without seams and their number costs nothing. False, with nothing drawn, where the backend
// has no such images.
bool TFrame::LayTileImage(const TSVGElement& pattern, const TTilingPlace& place, TSVGRenderState& tile,
                          const TSVGPath& path, TSVGFillRule rule, const TSVGPen* pen,
                          const TSVGMatrix& matrix, double opacity) {
  const TSVGRect& first = place.First;
  const TSVGMatrix& toFrame = place.ToFrame;
  // A tile larger than what it paints would hold more pixels than drawing it tile by tile does.
  const double across = std::max(1.0, std::ceil(first.Width() * std::hypot(toFrame.A, toFrame.B)));
  const double down = std::max(1.0, std::ceil(first.Height() * std::hypot(toFrame.C, toFrame.D)));
  if (!(across * down <= place.PaintedPixels && across <= MaxFrameSide && down <= MaxFrameSide)) return false;
  // Its content is charged once; the pixels that it paints are charged as those of any fill.
  if (!Spend(TileEffort(first, toFrame))) return false;
  const int width = static_cast<int>(across);
  const int height = static_cast<int>(down);
  if (!FBackend.PushTile(width, height)) return false;

  const TSVGMatrix toTile = TSVGMatrix::Scaling(width / first.Width(), height / first.Height());
  const TSVGMatrix tileToFrame = TSVGMatrix::Scaling(first.Width() / width, first.Height() / height)
                                     .Compose(TSVGMatrix::Translation(first.Left, first.Top))
                                     .Compose(toFrame);
  tile.Matrix = place.Content.Compose(toTile);
  tile.OpacityFactor = 1;
  const TOverride inPattern(FInPattern, true);
  RunAll([&] { RenderChildren(pattern, tile); },
         [&] { FBackend.PopTileAndFill(path, matrix, rule, pen, tileToFrame, opacity); });
  return true;
}

// Returns what is left to paint with: nothing after tiling, the fallback of a pattern that cannot be tiled,
// or else the paint itself.
TSVGPaint TFrame::PaintIfPattern(const TSVGPath& path, const TSVGPaint& paint, TSVGFillRule rule,
                                 const TSVGPen* pen, const TSVGRenderState& state, double opacity) {
  if (!IsPatternPaint(paint)) return paint;
  const TSVGElement* const pattern = FStyles.ServerElementOf(paint.Server);
  if (!pattern || FInPattern || !Can(bcClipPath)) return paint.Resolved();
  const TSVGRect box = PathBounds(path);
  const TSVGRect cover = Enlarged(box, pen ? pen->Width : 0);
  const std::optional<TTiling> tiling = TilingOf(*pattern, box, cover, ContextOf(state), double{INT_MAX});
  if (!tiling) return paint.Resolved();
  const TSVGRect& first = tiling->First;
  const TSVGMatrix toFrame = tiling->Transform.Compose(state.Matrix);

  // The paint's opacity is that of the tiles as a whole, not of each element in them.
  const bool faded = opacity < 1;
  TSVGRenderState tile{{}, {0, 0, first.Width(), first.Height()}, StyleOf(*pattern), faded ? 1 : opacity};
  // A pattern's overflow is hidden unless it says otherwise, which keeps the content to its tile. Content
  // that stays inside needs no clip, whose edges would leave seams between the tiles.
  const TSVGRect tileRect{0, 0, first.Width(), first.Height()};
  const auto inside = [&](const TSVGRect& bounds) {
    const double slack = 1e-9 * std::max(tileRect.Right, tileRect.Bottom);
    return bounds.IsEmpty() ||
           (bounds.Left >= -slack && bounds.Top >= -slack && bounds.Right <= tileRect.Right + slack &&
            bounds.Bottom <= tileRect.Bottom + slack);
  };
  const bool spills =
      HoldsMarkers(*pattern) || !inside(ContentBounds(*pattern, tile, true).Transform(tiling->Content));
  const bool clipped = tile.Style.Overflow == ovHidden && spills;
  const int64_t tiles = int64_t{tiling->Columns} * tiling->Rows;
  const TSVGRect painted = cover.Transform(state.Matrix);
  if ((clipped || !spills) && tiles > 1 &&
      LayTileImage(*pattern, {first, tiling->Content, toFrame, painted.Width() * painted.Height()}, tile,
                   path, rule, pen, state.Matrix, opacity)) {
    return TSVGPaint::None();
  }

  // Otherwise each tile is drawn, and charged as it is; tiles beyond the effort that is left are refused
  // before any is.
  if (static_cast<double>(tiles) > static_cast<double>(FEffortLeft)) return paint.Resolved();
  // Tiles smaller than a pixel, drawn one by one, would leave little but their seams.
  const double tilePixels = std::abs(toFrame.Determinant()) * first.Width() * first.Height();
  if (tilePixels < 1 && tiles > MaxSmallPatternTiles) return paint.Resolved();
  const auto drawTiles = [&] {
    for (int row = 0; row < tiling->Rows; ++row) {
      for (int column = 0; column < tiling->Columns && Spend(); ++column) {
        const auto place =
            TSVGMatrix::Translation(first.Left + column * first.Width(), first.Top + row * first.Height());
        const TSVGMatrix tileMatrix = place.Compose(toFrame);
        tile.Matrix = tiling->Content.Compose(tileMatrix);
        if (!Spend(TileEffort(first, toFrame))) break;
        InRectangle(clipped, tileRect, tileMatrix, [&] { RenderChildren(*pattern, tile); });
      }
    }
  };
  const TOverride inPattern(FInPattern, true);
  InLayer(faded, cover.Transform(state.Matrix), opacity, [&] {
    pen ? FBackend.PushStrokeClip(path, state.Matrix, *pen) : FBackend.PushClip(path, state.Matrix, rule);
    RunAll(drawTiles, [this] { FBackend.PopClip(); });
  });
  return TSVGPaint::None();
}

}  // namespace kivsvg
