// Filling and clipping.

#include "soft/canvas.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include <kiv/core/arithmetic.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kivsvg {
namespace {

// A level of coverage inside a clip's.
uint8_t ClipLevel(uint8_t level, uint8_t clip) { return static_cast<uint16_t>(level * clip) / 255; }

// The first byte from `first` on that is not `level`, sixteen compared at once.
const uint8_t* RunEnd(const uint8_t* first, const uint8_t* end, uint8_t level) {
#ifdef __SSE2__
  const __m128i levels = _mm_set1_epi8(static_cast<char>(level));
  for (; end - first >= 16; first += 16) {
    const int same =
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first)), levels));
    if (same != 0xFFFF) return first + std::countr_one(static_cast<unsigned>(same));
  }
#endif
  return std::find_if(first, end, [level](uint8_t other) { return other != level; });
}

// Most of a span is fully covered, and so gets one alpha.
void PaintSolid(TPixel* pixels, std::span<const uint8_t> coverage, TPixel color, double opacity,
                TSVGColorInterpolation space) {
  for (auto next = coverage.begin(); next != coverage.end();) {
    const uint8_t level = *next;
    const auto end = next + (RunEnd(&*next + 1, coverage.data() + coverage.size(), level) - &*next);
    const std::span run(pixels + (next - coverage.begin()), end - next);
    const uint16_t alpha = SourceAlpha(color.Alpha, level, opacity);
    if (alpha == Full) {
      std::ranges::fill(run, color);
    } else if (run.size() == 1) {  // As at most edges.
      BlendPixel(run.front(), color, alpha, space);
    } else {
      BlendRun(run, color, alpha, space);
    }
    next = end;
  }
}

// Takes the coverage of a shape's clip row by row, as the rasteriser gives it, and keeps what each row needs.
class TClipWriter {
 public:
  TClipWriter(TSVGClipMask& mask, TMemoryAccount& account) : FMask(mask), FAccount(account) {
    if (mask.Box.IsEmpty()) return;
    mask.Rows = account.Allocate(static_cast<size_t>(mask.Box.Height()) * sizeof(TClipRow));
    FRow.assign(mask.Box.Width(), 0);
  }

  // Spans come row after row, and from left to right in each.
  void Put(int y, int x, std::span<const uint8_t> coverage) {
    if (y != FY) Flush();
    FY = y;
    std::ranges::copy(coverage, FRow.begin() + (x - FMask.Box.Left));
    FLeft = std::min(FLeft, x);
    FRight = std::max(FRight, x + static_cast<int>(coverage.size()));
  }

  void Flush() {
    if (FLeft >= FRight) return;
    const int origin = FMask.Box.Left;
    const auto level = [&](int x) { return FRow[x - origin]; };
    int left = FLeft, right = FRight;
    while (left < right && level(left) == 0) ++left;
    while (right > left && level(right - 1) == 0) --right;
    int fullLeft = right, fullRight = right;  // The longest run of full coverage.
    for (int x = left; x < right;) {
      const int start = x;
      while (x < right && level(x) == 255) ++x;
      if (x - start > fullRight - fullLeft) fullLeft = start, fullRight = x;
      x += x == start;
    }
    const size_t kept = static_cast<size_t>(fullLeft - left) + (right - fullRight);
    if (FStored + kept > FMask.Coverage.Size()) {
      // The rows never keep more than a byte for each pixel of the box, and so never take more room than
      // that.
      const size_t room = std::max({FStored + kept, 2 * FMask.Coverage.Size(), size_t{4096}});
      FAccount.Reallocate(FMask.Coverage, std::min(room, std::max(FStored + kept, FMask.Box.Area())));
    }
    if (kept > 0) {
      uint8_t* const out = static_cast<uint8_t*>(FMask.Coverage.Data()) + FStored;
      const auto at = [&](int x) { return FRow.begin() + (x - origin); };
      std::copy(at(fullRight), at(right), std::copy(at(left), at(fullLeft), out));
    }
    static_cast<TClipRow*>(FMask.Rows.Data())[FY - FMask.Box.Top] = {FStored, left, fullLeft, fullRight,
                                                                     right};
    FStored += kept;
    std::fill(FRow.begin() + (FLeft - origin), FRow.begin() + (FRight - origin), uint8_t{0});
    FLeft = INT_MAX;
    FRight = INT_MIN;
  }

 private:
  TSVGClipMask& FMask;
  TMemoryAccount& FAccount;
  std::vector<uint8_t> FRow;  // Of the row being written.
  int FY = 0;
  int FLeft = INT_MAX;
  int FRight = INT_MIN;
  size_t FStored = 0;
};

// The corners of a rectangle along the axes, in either order; empty for any other outline.
TSVGRect RectangleOf(const TSVGPolyPath& poly) {
  if (poly.Count() != 1) return {};
  std::span<const TSVGPoint> points = poly.SubPath(0).Points;
  if (points.size() == 5 && points.front() == points.back()) points = points.first(4);
  if (points.size() != 4) return {};
  const auto along = [&](size_t i) {
    const TSVGPoint a = points[i], b = points[(i + 1) % 4];
    return a.X == b.X ? 1 : a.Y == b.Y ? 2 : 0;
  };
  const int first = along(0);
  if (first == 0 || along(1) != 3 - first || along(2) != first || along(3) != 3 - first) return {};
  const TSVGRect bounds = poly.Bounds();
  constexpr double Limit = 1e9;  // Far beyond any frame, and exact in sums of sixteenths.
  const bool tame = std::abs(bounds.Left) < Limit && std::abs(bounds.Right) < Limit &&
                    std::abs(bounds.Top) < Limit && std::abs(bounds.Bottom) < Limit;
  return tame ? bounds : TSVGRect();
}

// The rows of the box that the edges cross, added up. The rasteriser follows each edge down every
// sub-scanline of them, which is most of its work when edges are long.
size_t EdgeRowsOf(const TSVGPolyPath& poly, const TPixelBox& box) {
  double rows = 0;
  for (int index = 0; index < poly.Count(); ++index) {
    const TSVGSubPath subPath = poly.SubPath(index);
    for (size_t i = 0; i < subPath.Points.size(); ++i) {
      const double from = subPath.Points[i].Y, to = subPath.EdgeEnd(i).Y;
      const double top = std::max<double>(std::min(from, to), box.Top);
      const double bottom = std::min<double>(std::max(from, to), box.Bottom);
      if (bottom > top) rows += bottom - top;
    }
  }
  return rows < 1e18 ? static_cast<size_t>(rows) : SIZE_MAX;
}

// What following the edges down a sub-scanline costs, in pixels. The two crossings of each row of a convex
// shape are paid for with its pixels. Beyond them, a crossing takes about as long as a pixel, and more where
// there are so many in a row that sorting them takes longer.
size_t CrossingWorkOf(const TSVGPolyPath& poly, const TPixelBox& box) {
  const size_t edgeRows = EdgeRowsOf(poly, box);
  const size_t rows = box.Touched(poly.Bounds()).Height() + size_t{1};
  if (edgeRows <= 2 * rows) return 0;
  const size_t perRow = edgeRows / rows;
  const size_t cost = 1 + std::bit_width(perRow) / 2;
  return edgeRows - 2 * rows > SIZE_MAX / cost ? SIZE_MAX : (edgeRows - 2 * rows) * cost;
}

// What a point of an outline takes, in pixels of a translucent fill, beyond the first of a shape.
constexpr size_t PointWork = 64;
constexpr size_t FreePoints = 128;

}  // namespace

const uint8_t* TSVGClipMask::At(int x, int y, int count, std::vector<uint8_t>& row) const {
  const auto* const bytes = static_cast<const uint8_t*>(Coverage.Data());
  if (IsRectangle) {
    if (!bytes) return nullptr;
    const int kind = y == Box.Top ? 1 : y == Box.Bottom - 1 ? 2 : 0;
    if (kind == 0 && InnerRowsFull) return nullptr;
    return bytes + static_cast<size_t>(kind) * Box.Width() + (x - Box.Left);
  }
  if (!Rows.Data()) return nullptr;
  const TClipRow& kept = static_cast<const TClipRow*>(Rows.Data())[y - Box.Top];
  const int end = x + count;
  if (x >= kept.FullLeft && end <= kept.FullRight) return nullptr;
  row.assign(count, 0);
  const auto put = [&](int from, int to, size_t offset, bool full) {
    const int first = std::max(from, x), last = std::min(to, end);
    if (first >= last) return;
    uint8_t* const out = row.data() + (first - x);
    if (full) {
      std::fill_n(out, last - first, uint8_t{255});
    } else {
      std::copy_n(bytes + offset + (first - from), last - first, out);
    }
  };
  put(kept.Left, kept.FullLeft, kept.Offset, false);
  put(kept.FullLeft, kept.FullRight, 0, true);
  put(kept.FullRight, kept.Right, kept.Offset + (kept.FullLeft - kept.Left), false);
  return row.data();
}

void TCanvas::Open(kiv::TKivCustomImage& target) {
  const TPixelBox frame{0, 0, target.Width(), target.Height()};
  FAccount.BeginFrame(frame.Area() * sizeof(TPixel));
  FClips.push_back({frame});
  FLayers.push_back({.Plane = TPlane(frame, target.Pixels().data()), .Limit = frame});
  // The frame is transparent, as if each row were a run of that colour: groups laid on it keep it so.
  if (frame.Width() < MinSolidRun) return;
  for (int y = 0; y < frame.Height(); ++y)
    FLayers.front().Plane.TrySetSolidRun(y, 0, frame.Width(), {}, FAccount);
}

void TCanvas::Close() {
  if (!FLayers.empty()) {
    // The drawing is done, and writing out what its runs hold is not refused.
    TPlane& target = FTiles.empty() ? FLayers.front().Plane : FTiles.front().Layers.front().Plane;
    const size_t limit = std::exchange(FAccount.WorkLimit, SIZE_MAX);
    target.OpenAll(FAccount);
    FAccount.WorkLimit = limit;
  }
  FTiles.clear();
  FLayers.clear();
  FClips.clear();
  FAccount.DropSpare();
}

// The room that a group on the frame took ahead is given back before a layer, a tile, a shape's clip or an
// image needs memory of its own while it lives, so that no drawing needs more than it would if the group had
// grown.
void TCanvas::GiveBackRoomAhead() {
  TSVGSoftLayer& layer = FLayers.back();
  if (!std::exchange(layer.HasRoomAhead, false)) return;
  layer.Plane.Fit(FAccount);
}

void TCanvas::PushTile(int width, int height) {
  GiveBackRoomAhead();
  const TPixelBox tile{0, 0, width, height};
  TPlane plane(tile, FAccount);
  FTiles.push_back({std::exchange(FLayers, {}), std::exchange(FClips, {})});
  FClips.push_back({tile});
  FLayers.push_back({.Plane = std::move(plane), .Limit = tile});
}

void TCanvas::PopTileAndFill(const TSVGPolyPath& poly, TSVGFillRule rule, const TSVGMatrix& tileToFrame,
                             double opacity) {
  TPlane tile = std::move(FLayers.front().Plane);
  tile.OpenAll(FAccount);
  FLayers = std::move(FTiles.back().Layers);
  FClips = std::move(FTiles.back().Clips);
  FTiles.pop_back();
  TSVGMatrix toTile;
  if (tileToFrame.Invert(toTile)) Fill(poly, rule, TBrush(tile, toTile, PaintSample), opacity);
}

// The plane that drawing goes to, with room for `box`.
TPlane& TCanvas::Surface(const TPixelBox& box) {
  TSVGSoftLayer& layer = FLayers.back();
  TPlane& plane = layer.Plane;
  if (plane.Room().IsEmpty() && layer.IsGroup && FLayers.size() == 2) {
    // A group's layer holds what is drawn within its limit, and room for all of it at once spares growing the
    // plane later; unless the first drawing covers too little of it. Only a group on the frame takes it, so
    // that nested layers never hold more at once than they did. A layer given bounds, as a filter's, whose
    // results are held beside it, grows as before.
    const TPixelBox all = layer.Limit.Union(box);
    if (all.Area() / 4 <= box.Area()) {
      plane.Reserve(all, FAccount);
      layer.HasRoomAhead = true;
    }
  }
  plane.Include(box, Frame(), FAccount);
  return plane;
}

// Each point of an outline was made by flattening or stroking, and becomes an edge that the rasteriser sorts
// and follows: for a small shape of many points, that is most of the work. The pixels of a shape pay for the
// first of them.
void TCanvas::Rasterize(const TSVGPolyPath& poly, TSVGFillRule rule, const TPixelBox& box,
                        TSVGSpanEvent onSpan) {
  FAccount.Charge(poly.TotalPointCount() - std::min(poly.TotalPointCount(), FreePoints), PointWork);
  FAccount.Charge(CrossingWorkOf(poly, box), Rasterizer.SubSamples());
  Rasterizer.SetClip(box.Left, box.Top, box.Right, box.Bottom);
  Rasterizer.OnSpan = std::move(onSpan);
  Rasterizer.Rasterize(poly, rule);
}

// The coverage of a span inside the box of the current clip, multiplied by that clip's.
std::span<const uint8_t> TCanvas::Clipped(int y, int x, std::span<const uint8_t> coverage) {
  const uint8_t* const mask = FClips.back().At(x, y, static_cast<int>(coverage.size()), FClipRow);
  if (!mask) return coverage;
  if (FClipped.size() < coverage.size()) FClipped.resize(coverage.size());
  std::transform(coverage.begin(), coverage.end(), mask, FClipped.begin(), ClipLevel);
  return std::span(FClipped).first(coverage.size());
}

// The first shape drawn into a group leaves, in each row, its longest run of full coverage unwritten, as a
// run of one colour: groups mostly begin with a background, which later shapes cover only in part, and which
// is then written only where they meet it and composited as one colour. A shape drawn over such a run that
// nothing has met yet leaves its own inside it.
namespace {

// The longest run of full coverage.
std::span<const uint8_t> LongestFullRun(std::span<const uint8_t> coverage) {
  const uint8_t* const end = coverage.data() + coverage.size();
  std::span<const uint8_t> longest;
  for (const uint8_t* at = coverage.data(); at != end;) {
    if (*at != 255) {
      ++at;
      continue;
    }
    const uint8_t* const stop = RunEnd(at + 1, end, 255);
    if (static_cast<size_t>(stop - at) > longest.size()) longest = std::span(at, stop);
    at = stop;
  }
  return longest;
}

}  // namespace

bool TCanvas::TryLeaveSolid(TPlane& plane, int y, int x, std::span<const uint8_t> coverage, TPixel color,
                            double opacity, bool first) {
  const std::span<const uint8_t> full = LongestFullRun(coverage);
  const TSolidRun* const run = first ? nullptr : plane.SolidRunAt(y);
  if (full.size() < static_cast<size_t>(MinSolidRun) || (!first && !run)) return false;
  // Over a run, the shape leaves the colour it gives there.
  TPixel solid = first ? TPixel{} : run->Color;
  BlendPixel(solid, color, SourceAlpha(color.Alpha, 255, opacity), Interpolation);
  // Over a run, only the part of it that the run holds.
  const int start = x + static_cast<int>(full.data() - coverage.data());
  const int left = first ? start : std::max(start, run->Left);
  const int right = first ? start + static_cast<int>(full.size())
                          : std::min(start + static_cast<int>(full.size()), run->Right);
  const int before = left - x;
  const int end = x + static_cast<int>(coverage.size());
  if (right - left < MinSolidRun || solid.Alpha == 0 ||
      (first ? plane.SolidRunAt(y) != nullptr : run->IsOpen())) {
    return false;
  }
  // The rasteriser made the coverage of the run too, which takes about as long as copying it would. Charged
  // before the run's colour is written beside it.
  FAccount.Charge(coverage.size() - (right - left) + (right - left) / 4 + 1);
  if (!(first ? plane.TrySetSolidRun(y, left, right, solid, FAccount)
              : plane.TrySetInnerRun(y, left, right, solid, x, end, FAccount))) {
    return false;
  }
  const auto paint = [&](int from, std::span<const uint8_t> part) {
    PaintSolid(plane.At(from, y), part, color, opacity, Interpolation);
  };
  paint(x, coverage.first(before));
  paint(right, coverage.subspan(right - x));
  return true;
}

void TCanvas::Fill(const TSVGPolyPath& poly, TSVGFillRule rule, const TBrush& brush, double opacity) {
  const TPixelBox box = FClips.back().Box.Touched(poly.Bounds()).Intersect(FLayers.back().Limit);
  opacity = ClampToUnit(opacity);
  if (box.IsEmpty() || opacity == 0 || !brush.Paints()) return;

  const TSVGSoftLayer& layer = FLayers.back();
  const bool leavesSolid = brush.IsSolid() && layer.IsGroup && FLayers.size() > 1;
  const bool first = layer.Plane.Box().IsEmpty();
  TPlane& plane = Surface(box);
  // An opaque colour is mostly copied, four pixels in the time that blending takes for one.
  const bool copied = brush.IsSolid() && brush.SolidColor().Alpha == Full && opacity == 1;
  const auto paint = [&](int y, int x, std::span<const uint8_t> coverage) {
    coverage = Clipped(y, x, coverage);
    if (leavesSolid && TryLeaveSolid(plane, y, x, coverage, brush.SolidColor(), opacity, first)) return;
    FAccount.Charge(copied ? coverage.size() / 4 + 1 : coverage.size());
    plane.Open(y, x, x + static_cast<int>(coverage.size()), FAccount);
    TPixel* const pixels = plane.At(x, y);
    if (brush.IsSolid()) return PaintSolid(pixels, coverage, brush.SolidColor(), opacity, Interpolation);
    FShaded.resize(coverage.size());
    brush.Shade(x, y, FShaded);
    BlendColorRun(std::span(pixels, coverage.size()), FShaded, coverage, opacity, Interpolation);
  };
  Rasterize(poly, rule, box, std::ref(paint));
}

// A clip to a rectangle along the axes needs no rasterising: each pixel is covered by the share of its column
// times that of its row, as the rasteriser finds them, and only the rows at the top and bottom are partial.
// Inside another such rectangle, as drawing programs nest them, the rows are those of both taken together.
bool TCanvas::TryPushRectangle(const TSVGPolyPath& poly) {
  const TSVGRect rect = RectangleOf(poly);
  const TSVGClipMask& outer = FClips.back();
  if (rect.IsEmpty() || ((outer.Coverage.Data() || outer.Rows.Data()) && !outer.IsRectangle)) return false;
  TSVGClipMask mask{outer.Box.Touched(rect)};
  mask.IsRectangle = true;
  if (!mask.Box.IsEmpty()) {
    const int width = mask.Box.Width();
    const int lines = Rasterizer.SubSamples();
    const auto linesIn = [&](int y) {  // The sub-scanlines of a row inside the rectangle.
      int count = 0;
      for (int line = 0; line < lines; ++line) {
        const double at = y + (line + 0.5) / lines;
        count += rect.Top <= at && at < rect.Bottom;
      }
      return count;
    };
    mask.Coverage = FAccount.Allocate(3 * static_cast<size_t>(width));
    auto* const rows = static_cast<uint8_t*>(mask.Coverage.Data());
    const int rowLines[3] = {lines, linesIn(mask.Box.Top), linesIn(mask.Box.Bottom - 1)};
    for (int i = 0; i < width; ++i) {
      const double x = mask.Box.Left + i;
      const double share = std::max(0.0, std::min(rect.Right, x + 1) - std::max(rect.Left, x));
      for (int row = 0; row < 3; ++row) {
        double sum = 0;
        for (int line = 0; line < rowLines[row]; ++line) sum += share / lines;
        rows[row * width + i] = kiv::Round<uint8_t>(sum * 255);
      }
    }
    // A row of each kind, in the box of the outer rectangle; the inner rows lie inside its inner rows.
    const int rowAt[3] = {mask.Box.Top + 1, mask.Box.Top, mask.Box.Bottom - 1};
    for (int row = mask.Box.Height() > 2 ? 0 : 1; row < 3; ++row) {
      const uint8_t* const under = outer.At(mask.Box.Left, rowAt[row], width, FClipRow);
      if (!under) continue;
      std::transform(rows + row * width, rows + (row + 1) * width, under, rows + row * width, ClipLevel);
    }
    const bool full = std::all_of(rows, rows + width, [](uint8_t level) { return level == 255; });
    mask.InnerRowsFull = full;
    if (full && std::all_of(rows, rows + 3 * width, [](uint8_t level) { return level == 255; }))
      mask.Coverage = {};  // As with nearly every viewport.
  }
  FClips.push_back(std::move(mask));
  return true;
}

void TCanvas::PushClip(const TSVGPolyPath& poly, TSVGFillRule rule) {
  if (TryPushRectangle(poly)) return;
  GiveBackRoomAhead();
  TSVGClipMask mask{FClips.back().Box.Touched(poly.Bounds())};
  FAccount.Charge(mask.Box.Area());
  TClipWriter writer(mask, FAccount);
  size_t inside = 0;
  const auto write = [&](int y, int x, std::span<const uint8_t> coverage) {
    coverage = Clipped(y, x, coverage);
    writer.Put(y, x, coverage);
    uint8_t common = 255;
    for (const uint8_t level : coverage) common &= level;
    if (common == 255) inside += coverage.size();
  };
  Rasterize(poly, rule, mask.Box, std::ref(write));
  writer.Flush();
  if (inside == mask.Box.Area()) mask.Rows = {}, mask.Coverage = {};  // As with nearly every viewport.
  FClips.push_back(std::move(mask));
}

}  // namespace kivsvg
