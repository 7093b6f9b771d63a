#include "soft/plane.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <kiv/core/arithmetic.h>
#include <kiv/core/format.h>
#include <kivsvg/limits.h>
#include <kivsvg/soft.h>
#include <kivsvg/strings.h>

namespace kivsvg {

TPixelBox TPixelBox::Intersect(const TPixelBox& other) const {
  const TPixelBox box{std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
                      std::min(Bottom, other.Bottom)};
  return box.IsEmpty() ? TPixelBox{} : box;
}

TPixelBox TPixelBox::Union(const TPixelBox& other) const {
  if (IsEmpty()) return other;
  if (other.IsEmpty()) return *this;
  return {std::min(Left, other.Left), std::min(Top, other.Top), std::max(Right, other.Right),
          std::max(Bottom, other.Bottom)};
}

TPixelBox TPixelBox::Touched(const TSVGRect& rect) const {
  return Intersect(
      {kiv::Floor(rect.Left), kiv::Floor(rect.Top), kiv::Ceil(rect.Right), kiv::Ceil(rect.Bottom)});
}

TPixelBox TPixelBox::Near(const TPixelBox& other, int64_t dx, int64_t dy) const {
  if (other.IsEmpty()) return {};
  return Intersect({kiv::Saturate<int>(other.Left - dx), kiv::Saturate<int>(other.Top - dy),
                    kiv::Saturate<int>(other.Right + dx), kiv::Saturate<int>(other.Bottom + dy)});
}

void TMemoryAccount::TBlock::TRelease::operator()(void* data) const {
  Account->FUsed -= Size;
  std::free(data);
}

void TMemoryAccount::Charge(size_t pixels, size_t times) {
  const size_t left = WorkLimit - std::min(WorkLimit, FPixelsCovered);
  if (times != 0 && pixels > left / times) {  // That is, pixels * times > left, which cannot overflow.
    throw ESVGSoft(kiv::Format(SErrTooMuchPixelWork, WorkLimit));
  }
  FPixelsCovered += pixels * times;
}

TMemoryAccount::TBlock TMemoryAccount::Allocate(size_t size) {
  TBlock block;
  if (size == 0) return block;
  if (size > MaxSurfaceBytes - FUsed) throw ESVGSoft(kiv::Format(SErrTooManySurfaces, MaxSurfaceBytes));
  Charge(size / sizeof(TPixel));
  // Unlike a vector, calloc leaves the pages of a large block untouched until they are written.
  void* const data = std::calloc(size, 1);
  if (data == nullptr) throw std::bad_alloc();
  FUsed += size;
  block.FData = {data, TBlock::TRelease{this, size}};
  return block;
}

TPlane::TPlane(const TPixelBox& box, TMemoryAccount& account)
    : FBox(box), FRoom(box), FStorage(account.Allocate(box.Area() * sizeof(TPixel))) {
  FPixels = static_cast<TPixel*>(FStorage.Data());
}

void TPlane::ReadRow(int64_t x, int64_t y, int count, TPixel* pixels) const {
  const int64_t first = std::max<int64_t>(x, FBox.Left);
  const int64_t end = std::min<int64_t>(x + count, FBox.Right);
  if (!FBox.HasRow(y) || first >= end) {
    std::fill_n(pixels, count, TPixel{});
    return;
  }
  std::fill_n(pixels, first - x, TPixel{});
  std::copy_n(At(static_cast<int>(first), static_cast<int>(y)), end - first, pixels + (first - x));
  std::fill(pixels + (end - x), pixels + count, TPixel{});
}

TPlane TPlane::Copy(const TPixelBox& box, TMemoryAccount& account) const {
  TPlane copy(box, account);
  const TPixelBox shared = box.Intersect(FBox);
  for (int y = shared.Top; y < shared.Bottom; ++y) {
    std::copy_n(At(shared.Left, y), shared.Width(), copy.At(shared.Left, y));
  }
  return copy;
}

void TPlane::Include(const TPixelBox& box, const TPixelBox& frame, TMemoryAccount& account) {
  const TPixelBox wanted = FBox.Union(box);
  if (FRoom.Union(wanted) != FRoom) {
    // The first drawing is often the only one. After it, room to spare keeps the copying linear.
    const TPixelBox room =
        FRoom.IsEmpty() ? wanted : frame.Near(wanted, wanted.Width() / 4, wanted.Height() / 4).Union(FRoom);
    *this = Copy(room, account);
  }
  FBox = wanted;
}

}  // namespace kivsvg
