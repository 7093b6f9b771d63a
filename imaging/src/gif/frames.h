// The frames of a GIF file, as the writer goes through them: the images that a caller gives at once, or the
// frames that arrive one by one and are kept until the file can be written.

#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include <kiv/image/image.h>
#include <kiv/image/quantizer.h>

#include "gif/colortable.h"
#include "gif/lzwwriter.h"

namespace kiv {

// A pixel of 16-bit alpha below this is transparent.
constexpr bool IsGIFTransparent(TKivColor color) { return color.Alpha < 0x7FFF; }

class TGIFFrames {
 public:
  virtual ~TGIFFrames() = default;

  virtual size_t Count() const = 0;
  virtual TKivImageSize SizeOf(size_t frame) const = 0;

  // The table of all frames: their own colours if no more than `limit` fit, else a median cut of them, and a
  // transparent entry last where one is needed.
  virtual TGIFColorTable BuildTable() = 0;

  // Gives the coder the frame's pixels as indexes into that table, row after row.
  virtual void WriteIndexes(size_t frame, TGIFColorTable& table, TGIFLZWWriter& coder) const = 0;
};

class TGIFImages : public TGIFFrames {
 public:
  TGIFImages(std::span<const TKivCustomImage* const> images, bool useTransparency)
      : FImages(images), FUseTransparency(useTransparency) {}

  size_t Count() const override { return FImages.size(); }
  TKivImageSize SizeOf(size_t frame) const override { return FImages[frame]->Size(); }
  TGIFColorTable BuildTable() override;
  void WriteIndexes(size_t frame, TGIFColorTable& table, TGIFLZWWriter& coder) const override;

 private:
  std::span<const TKivCustomImage* const> FImages;
  bool FUseTransparency;
};

// The colours of all frames in the order of their first pixels, while there are no more than 65536.
class TGIFColorDictionary {
 public:
  static constexpr size_t Capacity = 1 << 16;

  TGIFColorDictionary() : FSlots(2 * Capacity, -1) {}

  size_t Count() const { return FColors.size(); }
  uint32_t GetColor(size_t index) const { return FColors[index]; }
  size_t Bytes() const { return FColors.capacity() * sizeof(uint32_t) + FSlots.size() * sizeof(int32_t); }

  // The colour's index; a new colour is added while there is room, and gives -1 after that.
  int IndexOf(uint32_t color);

 private:
  std::vector<uint32_t> FColors;
  std::vector<int32_t> FSlots;  // A hash table of indexes, with linear probing.
  uint32_t FLastColor = 0;
  int FLastIndex = -1;
};

// Keeps each frame deflated, one plane of bytes at a time: as indexes into the colours of all frames while
// there are no more than 65536 of them, the low bytes in one plane and, once there are more than 256, the
// high bytes in another; beyond 65536, as planes of red, green and blue. A frame of the size of the one
// before keeps its bytes xor that one's, so that what did not change is a run of zeros. Where transparency
// counts, a bit a pixel beside that, deflated too. Deflate's fastest strategy, runs alone, finds the runs, so
// that a long animation of few changes keeps little of each frame, and only the frame last kept, or last
// written, is held whole. The table comes out as for the same frames at once.
class TGIFFrameStore : public TGIFFrames {
 public:
  // What it holds raises KivImageException before it would pass `maxBytes`. Frames kept beyond
  // `spillBytes` go to a temporary file, so that memory holds no more than a few frames of any number.
  TGIFFrameStore(bool useTransparency, int64_t maxBytes, int64_t spillBytes)
      : FUseTransparency(useTransparency), FMaxBytes(maxBytes), FSpillBytes(spillBytes) {}

  void Add(const TKivCustomImage& image);

  // The frames kept, the planes of the last beside them, and the counts of their colours.
  int64_t BytesHeld() const;

  size_t Count() const override { return FFrames.size(); }
  TKivImageSize SizeOf(size_t frame) const override { return FFrames[frame].Size; }
  TGIFColorTable BuildTable() override;
  void WriteIndexes(size_t frame, TGIFColorTable& table, TGIFLZWWriter& coder) const override;

  // The pixels from `Start` to before `End`.
  struct TChange {
    size_t Start = 0;
    size_t End = 0;
  };

 private:
  using TPlanes = std::vector<std::vector<uint8_t>>;

  struct TFrame {
    TKivImageSize Size;
    TPlanes Planes;      // Deflated; a high plane of indexes that is absent is zero.
    bool Delta = false;  // Whether the planes hold their bytes xor those of the frame before.
    TChange Change;      // The pixels that the planes hold; beyond them, those of the frame before.
    std::vector<uint8_t> Transparent;  // A bit a pixel, the first in the lowest, deflated; empty if none is.
    // Where the planes and then the bits lie in the temporary file instead, if they do, and their sizes.
    int64_t SpilledAt = -1;
    std::vector<size_t> SpilledSizes;
  };

  struct TCloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  bool IsTransparent(TKivColor color) const { return FUseTransparency && IsGIFTransparent(color); }
  bool TryIndex(const TKivCustomImage& image, TFrame& frame, TPlanes& planes, size_t& counted);
  TPlanes ColorsOf(const TKivCustomImage& image, TFrame& frame) const;
  void Keep(TFrame frame, TPlanes planes);
  static void ApplyFrame(const TFrame& frame, TPlanes& planes);
  uint32_t ValueAt(const TPlanes& planes, size_t i) const;
  void HoldColors();

  void Charge(int64_t kept, int64_t beside) const;
  void CountRun(TKivColor color, size_t count);
  void Spill(TFrame& frame);
  TFrame Loaded(const TFrame& frame) const;
  void ApplyKept(const TFrame& frame, TPlanes& planes) const { ApplyFrame(Loaded(frame), planes); }

  bool FUseTransparency;
  int64_t FMaxBytes;
  int64_t FSpillBytes;
  int64_t FKeptBytes = 0;  // Of the frames, in memory.
  // While a frame is added: the planes it takes beside those kept, and how far the counts of colours may
  // grow.
  int64_t FFrameBytes = 0;
  int64_t FCountBytesLimit = 0;
  std::unique_ptr<std::FILE, TCloseFile> FSpill;
  bool FAnyTransparent = false;
  bool FHoldsColors = false;       // Whether the frames keep colours rather than indexes.
  bool FTableHoldsColors = false;  // Whether the indexes are those of the table, once it is built.
  TGIFColorDictionary FColors;
  TKivMedianCutQuantizer FQuantizer;
  std::vector<TFrame> FFrames;
  TPlanes FLast;                    // The planes of the last frame kept, for the difference of the next.
  mutable TPlanes FWritten;         // Those of the last frame written, for the difference of the next.
  mutable size_t FWrittenNext = 0;  // The frame that follows it.
};

}  // namespace kiv
