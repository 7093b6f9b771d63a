// The bases of readers and writers, for single images and for sequences of frames. A reader or writer is for
// one thread at a time, and may be used for one file after another.

#pragma once

#include <cstdint>
#include <string>

#include <kiv/core/set.h>
#include <kiv/core/stream.h>
#include <kiv/image/image.h>

namespace kiv {

enum TKivFrameKind : uint32_t {
  fkAnimation,  // A part of an animation, placed on a canvas.
  fkImage,      // One of several unrelated images.
  fkVariant,    // The same picture in another size.
};
using TKivFrameKinds = TSet<TKivFrameKind>;

// What happens to a frame's rectangle before the next frame is drawn.
enum TKivFrameDisposal : uint32_t {
  fdNone,        // It stays.
  fdBackground,  // It is filled with the background.
  fdPrevious,    // It becomes what it was before the frame.
};

enum TKivFrameBlend : uint32_t { fbReplace, fbAlphaOver };

struct TKivFrameInfo {
  TKivFrameKind Kind = fkAnimation;
  int Left = 0;
  int Top = 0;
  uint32_t Duration = 0;  // In milliseconds.
  TKivFrameDisposal Disposal = fdNone;
  TKivFrameBlend Blend = fbReplace;
  std::string Name;

  bool operator==(const TKivFrameInfo&) const = default;
};

struct TKivFramesInfo {
  int Width = 0;  // Of the canvas.
  int Height = 0;
  int FrameCount = 0;
  int LoopCount = 0;  // How often an animation plays; 0 is for ever.
  TKivColor Background;

  bool operator==(const TKivFramesInfo&) const = default;
};

inline TKivFrameInfo DefaultFrameInfo() { return {}; }
inline TKivFramesInfo DefaultFramesInfo() { return {}; }

// Reads from the position of a stream, which must know its size and be able to go back. Damaged data raises
// KivImageException or EReadError, and may leave the image partly overwritten.
class TKivCustomImageReader {
 public:
  TKivCustomImageReader(const TKivCustomImageReader&) = delete;
  TKivCustomImageReader& operator=(const TKivCustomImageReader&) = delete;
  virtual ~TKivCustomImageReader() = default;

  // Whether the frames of an animation come as whole canvases, or as they are stored.
  bool CompositeFrames = true;

  // Whether a picture of no more than 8 bits a channel may come in pfRGBA8, or in pfRGB8 if it is opaque.
  // Readers that keep no such format give pfColor16 whatever this says; so does every reader unless it is
  // set.
  bool NarrowImages = false;

  // How many pixels one read may hold at once: the image being read, what the reader keeps beside it (the
  // canvas on which it composes frames, the buffers of its decoder) and PixelsKept. More raise
  // KivImageException before they are allocated. The count is of pixels of pfColor16, 8 bytes each: an
  // image in a narrow format counts at its share (see PixelsOf), a buffer by its bytes.
  int64_t MaxPixels = MaxReadPixels;

  // The pixels of earlier frames that the caller still holds while it reads the next one, which count against
  // MaxPixels too. The reader never changes it; a caller that keeps every frame raises it after each.
  int64_t PixelsKept = 0;

  // Whether the stream starts like a file of this format. Its position stays.
  bool CheckContents(TStream& stream);

  // Reads the file's main image. It replaces the pixels, the metadata and the resolution of `image`.
  void ImageRead(TStream& stream, TKivCustomImage& image);

  // Reads all images of a file; a format without frames has one. The stream is borrowed until EndFrames.
  // ReadNextFrame returns false, and changes nothing, when no frame is left.
  TKivFramesInfo BeginFrames(TStream& stream);
  bool ReadNextFrame(TKivCustomImage& image, TKivFrameInfo& info);
  void EndFrames();

  // What `pixels` in `format` count against MaxPixels: as many pixels of pfColor16 as take their memory.
  static constexpr int64_t PixelsOf(int64_t pixels, TKivPixelFormat format) {
    constexpr int64_t WideBytes = BytesPerPixel(pfColor16);
    return (pixels * BytesPerPixel(format) + WideBytes - 1) / WideBytes;
  }

  // What the last BeginFrames returned.
  const TKivFramesInfo& FramesInfo() const { return FFramesInfo; }

  // The size that a file's header states; 0 by 0 if that cannot be read. A descendant that can tell hides
  // this function with its own. Call it through TKivReaderClass::ImageSize, which keeps the position.
  static TKivImageSize InternalSize(TStream&) { return {}; }

 protected:
  // `wrongFormat` is the message, a literal, with which a stream that fails InternalCheck is refused.
  explicit TKivCustomImageReader(const char* wrongFormat) : FWrongFormat(wrongFormat) {}

  // Runs, and has said yes, before InternalRead and InternalBeginFrames. It need not restore the position.
  virtual bool InternalCheck(TStream& stream) = 0;
  virtual void InternalRead(TStream& stream, TKivCustomImage& image) = 0;

  // `info` comes with its defaults. Unless overridden, these deliver what InternalRead reads as one frame.
  virtual TKivFramesInfo InternalBeginFrames(TStream& stream);
  virtual bool InternalReadFrame(TStream& stream, TKivCustomImage& image, TKivFrameInfo& info);
  virtual void InternalEndFrames(TStream&) {}

  // These raise KivImageException unless `pixels` more fit into what this read may hold at once. Reserved
  // pixels count until the next frame or the next read: the image being read, a decoder's buffers. Held ones
  // count until the read ends, or until they are released: a canvas.
  void ReservePixels(int64_t pixels);
  void HoldPixels(int64_t pixels);
  void ReleasePixels(int64_t pixels) { FPixelsHeld -= pixels; }

  // What may still be reserved.
  int64_t RemainingPixels() const;

  // Reserves the pixels of `width` by `height` in `format`, then gives `image` that size and format.
  void SizeImage(TKivCustomImage& image, int width, int height, TKivPixelFormat format = pfColor16);

 private:
  void RequireFormat(TStream& stream);
  void CountImage(const TKivCustomImage& image);

  const char* FWrongFormat;
  TStream* FStream = nullptr;
  TKivFramesInfo FFramesInfo;
  int FFramesRead = 0;
  int64_t FPixelsHeld = 0;
  int64_t FPixelsReserved = 0;
};

// Writes at the position of a stream. What the format cannot hold raises KivImageException.
class TKivCustomImageWriter {
 public:
  TKivCustomImageWriter() = default;
  TKivCustomImageWriter(const TKivCustomImageWriter&) = delete;
  TKivCustomImageWriter& operator=(const TKivCustomImageWriter&) = delete;
  virtual ~TKivCustomImageWriter() = default;

  // An image in a narrow format is given to a writer that does not take those in pfColor16, as a copy.
  void ImageWrite(TStream& stream, const TKivCustomImage& image);

  // Whether the writer takes images in every TKivPixelFormat as they are.
  virtual bool TakesNarrowImages() const { return false; }

  // Raises what writing an image or frame of this size would raise for its size alone, so that a caller can
  // ask before the pixels are read. Sides of 0 pass.
  virtual void CheckImageSize(TKivImageSize) const {}

  // The kinds of sequence that the format holds; none if it holds one image.
  virtual TKivFrameKinds FrameKinds() const { return {}; }

  // How much a writer that keeps what it was given of a sequence until EndFrames may hold of it, and what it
  // holds now, both counted as a reader counts its pixels: 8 bytes each. It raises KivImageException before
  // it would hold more. A caller that reads the next frame meanwhile counts PixelsHeld among the reader's
  // PixelsKept.
  int64_t MaxPixels = MaxReadPixels;
  virtual int64_t PixelsHeld() const { return 0; }

  // Writes a sequence. The stream is borrowed until EndFrames, and the file is complete only then.
  void BeginFrames(TStream& stream, const TKivFramesInfo& info);
  void WriteNextFrame(const TKivCustomImage& image, const TKivFrameInfo& info = {});
  void EndFrames();

 protected:
  virtual void InternalWrite(TStream& stream, const TKivCustomImage& image) = 0;

  // Unless overridden, these write a sequence of one frame as a still, and refuse a longer one.
  virtual void InternalBeginFrames(TStream&, const TKivFramesInfo&) {}
  virtual void InternalWriteFrame(TStream& stream, const TKivCustomImage& image, const TKivFrameInfo& info);
  virtual void InternalEndFrames(TStream&) {}

  const TKivFramesInfo& FramesInfo() const { return FFramesInfo; }
  int FramesWritten() const { return FFramesWritten; }

 private:
  TStream* FStream = nullptr;
  TKivFramesInfo FFramesInfo;
  int FFramesWritten = 0;
};

}  // namespace kiv
