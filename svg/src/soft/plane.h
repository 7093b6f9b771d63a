// The pictures that the software backend works on. A plane stores only a box of the frame; everything outside
// that box is transparent. So a layer or a filter result costs what it covers, not what the frame does.

#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include <kivsvg/limits.h>
#include <kivsvg/types/geometry.h>

#include "soft/pixel.h"

namespace kivsvg {

// Whole pixels; right and bottom are exclusive.
struct TPixelBox {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  size_t Area() const { return IsEmpty() ? 0 : static_cast<size_t>(Width()) * Height(); }
  bool HasRow(int64_t y) const { return y >= Top && y < Bottom; }
  bool Contains(int64_t x, int64_t y) const { return x >= Left && x < Right && HasRow(y); }
  bool operator==(const TPixelBox&) const = default;

  // An empty result is always (0, 0, 0, 0).
  TPixelBox Intersect(const TPixelBox& other) const;
  TPixelBox Union(const TPixelBox& other) const;

  // The pixels of this box that `rect` touches.
  TPixelBox Touched(const TSVGRect& rect) const;

  // The pixels of this box that lie within `dx` columns and `dy` rows of `other`.
  TPixelBox Near(const TPixelBox& other, int64_t dx, int64_t dy) const;
};

// Counts the bytes that the frame, its planes and its clip masks hold, and the pixels that they have covered
// since the frame began.
class TMemoryAccount {
 public:
  // Zeroed bytes that are on the account for as long as they live.
  class TBlock {
   public:
    TBlock() = default;
    void* Data() const { return FData.get(); }
    size_t Size() const { return FData ? FData.get_deleter().Size : 0; }
    TMemoryAccount* Account() const { return FData ? FData.get_deleter().Account : nullptr; }

   private:
    friend class TMemoryAccount;

    struct TRelease {
      TMemoryAccount* Account;
      size_t Size;
      void operator()(void* data) const;
    };

    std::unique_ptr<void, TRelease> FData;
  };

  TMemoryAccount() = default;
  TMemoryAccount(const TMemoryAccount&) = delete;
  TMemoryAccount& operator=(const TMemoryAccount&) = delete;
  ~TMemoryAccount() { DropSpare(); }

  // For a new frame, whose own pixels take `frameBytes`: the work starts again from nothing.
  void BeginFrame(size_t frameBytes);

  // What the frame and all else on the account may hold: MaxCanvasBytes, or MinCanvasFrames frames and a
  // quarter of that.
  size_t ByteLimit() const {
    return std::max(MaxCanvasBytes, MinCanvasFrames * FFrameBytes + MaxCanvasBytes / 4);
  }

  // Raises ESVGSoft if more than ByteLimit would be in use, or the frame's work would pass its limit. Each 8
  // bytes are two pixels of work.
  TBlock Allocate(size_t size);

  // Makes a block that holds something `size` bytes long, at the same or another place, and keeps what it
  // held; the bytes added are not zeroed. Raises as Allocate does, and then leaves the block as it was. A
  // large block grows where it is mapped, without a second copy beside it.
  void Reallocate(TBlock& block, size_t size);

  // Makes a block hold only its first `size` bytes, and takes the rest off the account; one that cannot be
  // made smaller stays as it was.
  void Shrink(TBlock& block, size_t size);

  // Adds pixels of work that need no memory of their own, `times` over; raises ESVGSoft beyond WorkLimit.
  // Work that is not done on pixels is charged by its time, in the time it takes to lay a pixel.
  void Charge(size_t pixels, size_t times = 1);

  // Gives back a block whose bytes are all zero again, so that the next to take it need not clear it.
  void GiveBackZeroed(TBlock& block);

  // Adds work that has been done already, without raising; the next to charge raises if it passed the limit.
  void Note(size_t pixels) { FPixelsCovered += pixels; }

  // Frees the large block that was last given back, which is kept, and held, for the next that needs as
  // much; layers come and go in turn, and a block used again costs no fresh pages.
  void DropSpare();

  size_t WorkLimit = MaxPixelEffort;

 private:
  void Reserve(size_t size);
  void Release(void* data, size_t size);

  size_t FFrameBytes = 0;
  size_t FUsed = 0;
  size_t FPixelsCovered = 0;
  void* FSpare = nullptr;
  size_t FSpareSize = 0;
  bool FSpareZeroed = false;
};

// A run of one colour in a row of a plane that is not yet written: from Left to Right the row holds Color,
// except from OpenLeft to OpenRight, where its pixels are written, but for those from InnerLeft to
// InnerRight, which hold InnerColor and are not written either: a shape drawn over the run leaves its own so.
// A row without a run has Left == Right.
struct TSolidRun {
  int Left = 0;
  int Right = 0;
  int OpenLeft = 0;
  int OpenRight = 0;
  TPixel Color;
  int InnerLeft = 0;
  int InnerRight = 0;
  TPixel InnerColor;

  bool IsEmpty() const { return Left >= Right; }
  bool IsOpen() const { return OpenLeft < OpenRight; }
  bool HasInner() const { return InnerLeft < InnerRight; }
};

// Shorter runs are written as they are drawn: they would save less than they cost.
inline constexpr int MinSolidRun = 64;

class TPlane {
 public:
  // Transparent everywhere.
  TPlane() = default;
  TPlane(TPlane&&) = default;
  TPlane& operator=(TPlane&&) = default;
  ~TPlane();

  // Transparent everywhere, with room for the pixels of `box`.
  TPlane(const TPixelBox& box, TMemoryAccount& account);

  // Borrows the rows of `box`, which follow each other without gaps.
  TPlane(const TPixelBox& box, TPixel* pixels) : FBox(box), FRoom(box), FPixels(pixels) {}

  const TPixelBox& Box() const { return FBox; }

  // What the storage has room for. Only an unused plane has none.
  const TPixelBox& Room() const { return FRoom; }

  // A row may hold a run of one colour that is not written yet, as the first shape of a group mostly leaves
  // it: so a group that covers the page is not written twice and read again where its shapes do not meet.
  // At, Pixel, ReadRow, Copy, Crop and ForEach see only what is written: whoever reads or writes through them
  // opens the pixels first, except ForEach over pixels that stay transparent where they are.

  // Lays the run on a row that holds none, where nothing has been drawn yet; false, and nothing done, if the
  // row holds one already.
  bool TrySetSolidRun(int y, int left, int right, TPixel color, TMemoryAccount& account);

  // Lays a run of `color` from `left` to `right` over the run of row `y`, for a shape that covers the pixels
  // from `spanLeft` to `spanRight` and fully those from `left` to `right`: the run's colour is written into
  // the others that it holds, over which the caller then draws. False, and nothing done, unless the run holds
  // all of the pixels from `left` to `right`, and all that it holds unwritten.
  bool TrySetInnerRun(int y, int left, int right, TPixel color, int spanLeft, int spanRight,
                      TMemoryAccount& account);

  // The run of a row, or null.
  const TSolidRun* SolidRunAt(int y) const {
    const TSolidRun* const run = RunOfRow(y);
    return run && !run->IsEmpty() ? run : nullptr;
  }

  // Writes the colour of the run of row `y` into its pixels from `left` to `right`, so that At shows them.
  void Open(int y, int left, int right, TMemoryAccount& account);

  // The same for every pixel of every row.
  void OpenAll(TMemoryAccount& account);

  // Makes `taken` the run of row `y`, which holds one: it must lie within the old run, and leave unwritten
  // only what the old one did. What the old one leaves is written in its colour first.
  void Retake(int y, const TSolidRun& taken, TMemoryAccount& account);

  // Turns the colour of each run as `recolor` turns pixels.
  template <class TRecolor>
  void RecolorSolidRuns(TRecolor recolor) {
    auto* const runs = static_cast<TSolidRun*>(FSolid.Data());
    for (int i = 0; i < (runs ? FSolidRows : 0); ++i) {
      if (runs[i].IsEmpty()) continue;
      recolor(runs[i].Color);
      if (runs[i].HasInner()) recolor(runs[i].InnerColor);
    }
  }

  // The pixel at a place inside the box, followed by the rest of its row.
  TPixel* At(int x, int y) { return FPixels + Offset(x, y); }
  const TPixel* At(int x, int y) const { return FPixels + Offset(x, y); }

  // The same for any place.
  TPixel Pixel(int64_t x, int64_t y) const {
    return FBox.Contains(x, y) ? *At(static_cast<int>(x), static_cast<int>(y)) : TPixel{};
  }

  // Copies `count` pixels that start at any place.
  void ReadRow(int64_t x, int64_t y, int count, TPixel* pixels) const;

  // The part of this plane that lies in `box`, in a plane with just that box.
  TPlane Copy(const TPixelBox& box, TMemoryAccount& account) const;

  // Widens the box to include `box`, which lies in `frame`. A plane that has most of the room it needs grows
  // where it is, so that it never holds its old and its new room at once.
  void Include(const TPixelBox& box, const TPixelBox& frame, TMemoryAccount& account);

  // Gives an unused plane room for `room`; its box stays empty.
  void Reserve(const TPixelBox& room, TMemoryAccount& account);

  // Gives back the room beyond the box, moving its rows together.
  void Fit(TMemoryAccount& account);

  // Drops what lies outside `box`. The plane must not be widened afterwards.
  void Crop(const TPixelBox& box) { FBox = FBox.Intersect(box); }

  // Calls visit(pixel, x, y) for all of the box.
  template <class TVisit>
  void ForEach(TVisit visit) {
    const TPixelBox box = FBox;
    for (int y = box.Top; y < box.Bottom; ++y) {
      TPixel* pixel = At(box.Left, y);
      for (int x = box.Left; x < box.Right; ++x) visit(*pixel++, x, y);
    }
  }

 private:
  static size_t OffsetIn(const TPixelBox& room, int x, int y) {
    return static_cast<size_t>(y - room.Top) * room.Width() + (x - room.Left);
  }
  size_t Offset(int x, int y) const { return OffsetIn(FRoom, x, y); }
  void Widen(const TPixelBox& room, TMemoryAccount& account);
  void WriteRun(int y, int from, int to, TPixel color);
  void OpenInner(TSolidRun& run, int y, TMemoryAccount& account);
  // The place of a row's run, empty or not; null beyond the rows that have one.
  const TSolidRun* RunOfRow(int y) const {
    return FSolid.Data() && y >= FSolidTop && y < FSolidTop + FSolidRows
               ? static_cast<const TSolidRun*>(FSolid.Data()) + (y - FSolidTop)
               : nullptr;
  }
  TSolidRun* SolidRunOf(int y) { return const_cast<TSolidRun*>(RunOfRow(y)); }

  TPixelBox FBox;
  TPixelBox FRoom;  // What the storage has room for; it includes FBox.
  TPixel* FPixels = nullptr;
  TMemoryAccount::TBlock FStorage;
  TMemoryAccount::TBlock FSolid;  // A TSolidRun for each row from FSolidTop on, or nothing.
  int FSolidTop = 0;
  int FSolidRows = 0;
};

}  // namespace kivsvg
