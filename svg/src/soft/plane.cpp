#include "soft/plane.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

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

namespace {

// Below this, the allocator keeps freed blocks itself.
constexpr size_t MinSpareBytes = size_t{1} << 20;

}  // namespace

void TMemoryAccount::TBlock::TRelease::operator()(void* data) const { Account->Release(data, Size); }

void TMemoryAccount::Release(void* data, size_t size) {
  if (size >= MinSpareBytes && size > FSpareSize) {
    DropSpare();
    FSpare = data;
    FSpareSize = size;
    return;
  }
  FUsed -= size;
  std::free(data);
}

void TMemoryAccount::GiveBackZeroed(TBlock& block) {
  const size_t size = block.Size();
  void* const data = block.FData.release();
  if (!data) return;
  Release(data, size);
  if (FSpare == data) FSpareZeroed = true;
}

void TMemoryAccount::DropSpare() {
  FSpareZeroed = false;
  if (!FSpare) return;
  FUsed -= FSpareSize;
  std::free(std::exchange(FSpare, nullptr));
  FSpareSize = 0;
}

void TMemoryAccount::Charge(size_t pixels, size_t times) {
  const size_t left = WorkLimit - std::min(WorkLimit, FPixelsCovered);
  if (times != 0 && pixels > left / times) {  // That is, pixels * times > left, which cannot overflow.
    throw ESVGSoft(kiv::Format(SErrTooMuchPixelWork, WorkLimit));
  }
  FPixelsCovered += pixels * times;
}

void TMemoryAccount::BeginFrame(size_t frameBytes) {
  FFrameBytes = frameBytes;
  FPixelsCovered = 0;
}

void TMemoryAccount::Reserve(size_t size) {
  const size_t limit = ByteLimit();
  if (FFrameBytes + FUsed > limit || size > limit - (FFrameBytes + FUsed)) DropSpare();
  const size_t held = FFrameBytes + FUsed;
  if (held > limit || size > limit - held) throw ESVGSoft(kiv::Format(SErrTooManySurfaces, limit));
  Charge(size / sizeof(TPixel), 2);  // The pages are mapped and zeroed as they are first drawn on.
}

TMemoryAccount::TBlock TMemoryAccount::Allocate(size_t size) {
  TBlock block;
  if (size == 0) return block;
  if (FSpare && size <= FSpareSize && size >= FSpareSize / 4) {
    if (!std::exchange(FSpareZeroed, false)) {
      // Pages that are mapped already clear four pixels in the time of one.
      Charge(size / sizeof(TPixel) / 4);
      std::memset(FSpare, 0, size);
    }
    block.FData = {std::exchange(FSpare, nullptr), TBlock::TRelease{this, std::exchange(FSpareSize, 0)}};
    return block;
  }
  if (size >= MinSpareBytes) DropSpare();  // Lest the two be held at once.
  Reserve(size);
  // Unlike a vector, calloc leaves the pages of a large block untouched until they are written.
  void* const data = std::calloc(size, 1);
  if (data == nullptr) throw std::bad_alloc();
  FUsed += size;
  block.FData = {data, TBlock::TRelease{this, size}};
  return block;
}

void TMemoryAccount::Reallocate(TBlock& block, size_t size) {
  const size_t old = block.Size();
  if (size <= old) return;
  if (size - old >= MinSpareBytes) DropSpare();
  Reserve(size - old);
  void* const data = std::realloc(block.FData.get(), size);
  if (data == nullptr) throw std::bad_alloc();
  static_cast<void>(block.FData.release());
  FUsed += size - old;
  block.FData = {data, TBlock::TRelease{this, size}};
}

void TMemoryAccount::Shrink(TBlock& block, size_t size) {
  const size_t old = block.Size();
  if (size == 0 || size >= old) return;
  void* const data = std::realloc(block.FData.get(), size);
  if (data == nullptr) return;
  static_cast<void>(block.FData.release());
  FUsed -= old - size;
  block.FData = {data, TBlock::TRelease{this, size}};
}

TPlane::TPlane(const TPixelBox& box, TMemoryAccount& account)
    : FBox(box), FRoom(box), FStorage(account.Allocate(box.Area() * sizeof(TPixel))) {
  FPixels = static_cast<TPixel*>(FStorage.Data());
}

// A plane that leaves runs of one colour has written little of its room, mostly. Clearing that gives back
// a block that the next layer, of a group drawn after this one, can take as it is.
TPlane::~TPlane() {
  TMemoryAccount* const account = FStorage.Account();
  if (!FSolid.Data() || FStorage.Size() < MinSpareBytes || FStorage.Size() != FRoom.Area() * sizeof(TPixel)) {
    return;
  }
  size_t cleared = 0;
  const auto clear = [&](int y, int from, int to) {
    if (from >= to) return;
    std::fill(At(from, y), At(to, y), TPixel{});
    cleared += to - from;
  };
  for (int y = FBox.Top; y < FBox.Bottom; ++y) {
    const TSolidRun* const run = SolidRunAt(y);
    if (!run) {
      clear(y, FBox.Left, FBox.Right);
      continue;
    }
    const int left = std::clamp(run->Left, FBox.Left, FBox.Right);
    const int right = std::clamp(run->Right, left, FBox.Right);
    clear(y, FBox.Left, left);
    if (run->IsOpen())
      clear(y, std::clamp(run->OpenLeft, left, right), std::clamp(run->OpenRight, left, right));
    clear(y, right, FBox.Right);
  }
  account->Note(cleared / 4);
  account->GiveBackZeroed(FStorage);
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

bool TPlane::TrySetSolidRun(int y, int left, int right, TPixel color, TMemoryAccount& account) {
  if (!FSolid.Data() && FRoom.HasRow(y)) {
    FSolid = account.Allocate(static_cast<size_t>(FRoom.Height()) * sizeof(TSolidRun));
    FSolidTop = FRoom.Top;
    FSolidRows = FRoom.Height();
  }
  TSolidRun* const run = SolidRunOf(y);
  if (!run || !run->IsEmpty()) return false;
  *run = {.Left = left, .Right = right, .Color = color};
  return true;
}

// What a run leaves unwritten is transparent, as all of a new plane is: so a transparent run is opened
// without writing. Other pixels are written as an opaque fill writes them, and charged so.
void TPlane::WriteRun(int y, int from, int to, TPixel color) {
  if (from < to && !Same(color, TPixel{})) std::fill(At(from, y), At(to, y), color);
}

bool TPlane::TrySetInnerRun(int y, int left, int right, TPixel color, int spanLeft, int spanRight,
                            TMemoryAccount& account) {
  TSolidRun* const run = SolidRunOf(y);
  if (!run || run->IsEmpty() || run->IsOpen() || left < run->Left || right > run->Right) return false;
  spanLeft = std::max(spanLeft, run->Left);  // Beyond the run, the caller draws on written pixels.
  spanRight = std::min(spanRight, run->Right);
  WriteRun(y, spanLeft, left, run->Color);
  WriteRun(y, right, spanRight, run->Color);
  run->OpenLeft = spanLeft;
  run->OpenRight = spanRight;
  run->InnerLeft = left;
  run->InnerRight = right;
  run->InnerColor = color;
  if (run->OpenLeft <= run->Left && run->OpenRight >= run->Right) OpenInner(*run, y, account);
  return true;
}

void TPlane::OpenInner(TSolidRun& run, int y, TMemoryAccount& account) {
  if (!run.HasInner()) return;
  if (!Same(run.InnerColor, TPixel{}))
    account.Charge(static_cast<size_t>(run.InnerRight - run.InnerLeft) / 4 + 1);
  WriteRun(y, run.InnerLeft, run.InnerRight, run.InnerColor);
  run.InnerLeft = run.InnerRight = 0;
  if (run.OpenLeft <= run.Left && run.OpenRight >= run.Right) run = {};
}

void TPlane::Open(int y, int left, int right, TMemoryAccount& account) {
  TSolidRun* const run = SolidRunOf(y);
  if (!run || run->IsEmpty()) return;
  left = std::max(left, run->Left);
  right = std::min(right, run->Right);
  if (left >= right) return;
  if (run->HasInner() && left < run->InnerRight && right > run->InnerLeft) OpenInner(*run, y, account);
  if (run->IsEmpty()) return;
  if (!run->IsOpen()) run->OpenLeft = run->OpenRight = left;
  const int before = std::max(0, run->OpenLeft - left), after = std::max(0, right - run->OpenRight);
  if (!Same(run->Color, TPixel{})) account.Charge((static_cast<size_t>(before) + after) / 4 + 1);
  WriteRun(y, left, run->OpenLeft, run->Color);
  WriteRun(y, run->OpenRight, right, run->Color);
  run->OpenLeft = std::min(run->OpenLeft, left);
  run->OpenRight = std::max(run->OpenRight, right);
  if (run->OpenLeft <= run->Left && run->OpenRight >= run->Right && !run->HasInner()) *run = {};
}

void TPlane::OpenAll(TMemoryAccount& account) {
  if (!FSolid.Data()) return;
  for (int y = FSolidTop; y < FSolidTop + FSolidRows; ++y) {
    if (TSolidRun* const run = SolidRunOf(y)) OpenInner(*run, y, account);
    Open(y, INT_MIN, INT_MAX, account);
  }
  FSolid = {};
}

void TPlane::Retake(int y, const TSolidRun& taken, TMemoryAccount& account) {
  TSolidRun& run = *SolidRunOf(y);
  OpenInner(run, y, account);  // It lies in the open part, which the new run leaves.
  // The pixels of the old run that the new one leaves, in order: before it, its open part, after it.
  const int keptLeft = taken.Left, keptRight = taken.Right;
  const int openLeft = taken.IsOpen() ? taken.OpenLeft : keptRight;
  const int openRight = taken.IsOpen() ? taken.OpenRight : keptRight;
  const auto leave = [&](int from, int to) {  // Of the part of the old run that was not open.
    const int pieces[3][2] = {{from, std::min(to, keptLeft)},
                              {std::max(from, openLeft), std::min(to, openRight)},
                              {std::max(from, keptRight), to}};
    for (const auto& [first, end] : pieces) WriteRun(y, first, end, run.Color);
  };
  if (!Same(run.Color, TPixel{})) {
    const size_t old =
        static_cast<size_t>(run.Right - run.Left) - (run.IsOpen() ? run.OpenRight - run.OpenLeft : 0);
    const size_t kept = static_cast<size_t>(keptRight - keptLeft) - (openRight - openLeft);
    account.Charge((old - kept) / 4 + 1);
  }
  if (run.IsOpen()) {
    leave(run.Left, run.OpenLeft);
    leave(run.OpenRight, run.Right);
  } else {
    leave(run.Left, run.Right);
  }
  run = taken;
}

void TPlane::Reserve(const TPixelBox& room, TMemoryAccount& account) {
  if (!FRoom.IsEmpty()) return;
  *this = TPlane(room, account);
  FBox = {};
}

// Each row lands at or before where it was, and so before the rows that are still to move.
void TPlane::Fit(TMemoryAccount& account) {
  if (FRoom == FBox || !FStorage.Data()) return;
  if (FBox.IsEmpty()) {
    *this = TPlane();
    return;
  }
  account.Charge(FBox.Area());
  for (int y = FBox.Top; y < FBox.Bottom; ++y) {
    std::memmove(FPixels + OffsetIn(FBox, FBox.Left, y), At(FBox.Left, y), FBox.Width() * sizeof(TPixel));
  }
  FRoom = FBox;
  account.Shrink(FStorage, FBox.Area() * sizeof(TPixel));
  FPixels = static_cast<TPixel*>(FStorage.Data());
}

void TPlane::Include(const TPixelBox& box, const TPixelBox& frame, TMemoryAccount& account) {
  const TPixelBox wanted = FBox.Union(box);
  if (FRoom.Union(wanted) != FRoom) {
    // The first drawing is often the only one. After it, room to spare keeps the moving linear.
    Widen(FRoom.IsEmpty() ? wanted : frame.Near(wanted, wanted.Width() / 4, wanted.Height() / 4).Union(FRoom),
          account);
  }
  FBox = wanted;
}

// A small plane is copied into a new one, whose pages stay untouched until they are drawn on. A large one,
// or one whose block is large enough already, grows where it is, lest it need its old and its new room at
// once: the rows of the box move from the last to the first, and each lands at or after where it was, since
// the room only grows, and so beyond the rows that are still to move.
void TPlane::Widen(const TPixelBox& room, TMemoryAccount& account) {
  const size_t bytes = room.Area() * sizeof(TPixel);
  if ((FRoom.Area() <= room.Area() / 2 && FStorage.Size() < bytes) || !FStorage.Data()) {
    TMemoryAccount::TBlock solid = std::move(FSolid);
    const int solidTop = FSolidTop, solidRows = FSolidRows;
    *this = Copy(room, account);
    FSolid = std::move(solid);  // Rows beyond it hold no run.
    FSolidTop = solidTop;
    FSolidRows = solidRows;
    return;
  }
  const TPixelBox kept = FBox;
  account.Reallocate(FStorage, bytes);
  FPixels = static_cast<TPixel*>(FStorage.Data());
  for (int y = kept.Bottom - 1; y >= kept.Top; --y) {
    std::memmove(FPixels + OffsetIn(room, kept.Left, y), FPixels + Offset(kept.Left, y),
                 kept.Width() * sizeof(TPixel));
  }
  FRoom = room;
  if (kept.IsEmpty()) {
    std::fill_n(FPixels, room.Area(), TPixel{});
    return;
  }
  std::fill(FPixels, At(kept.Left, kept.Top), TPixel{});
  for (int y = kept.Top; y < kept.Bottom; ++y) {
    std::fill(At(kept.Right, y), y + 1 < kept.Bottom ? At(kept.Left, y + 1) : FPixels + room.Area(),
              TPixel{});
  }
}

}  // namespace kivsvg
