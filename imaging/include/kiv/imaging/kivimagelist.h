// Sequences of images, and the compositor that turns the partial frames of an animation into whole pictures.
// Both are for one thread at a time.

#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <kiv/image/codec.h>

namespace kiv {

// An image, owned or borrowed, and its place in a sequence.
class TKivImageFrame {
 public:
  TKivImageFrame(TKivCustomImage& image, TKivFrameInfo info) : Info(std::move(info)), FImage(&image) {}
  TKivImageFrame(std::unique_ptr<TKivCustomImage> image, TKivFrameInfo info);

  TKivCustomImage& Image() const { return *FImage; }
  bool OwnsImage() const { return FOwned != nullptr; }

  TKivFrameInfo Info;

 private:
  TKivCustomImage* FImage;
  std::unique_ptr<TKivCustomImage> FOwned;
};

// The frames of an animation, the sizes of an icon or the surfaces of a texture. An index that is out of
// range raises KivImageException. A reference to a frame is valid until the list changes.
class TKivImageList {
 public:
  TKivFramesInfo FramesInfo;

  // Makes the images that loading fills.
  std::function<std::unique_ptr<TKivCustomImage>()> ImageClass = [] {
    return std::make_unique<TKivMemoryImage>();
  };

  int GetCount() const { return static_cast<int>(FFrames.size()); }
  TKivImageFrame& GetFrame(int index) { return FFrames[CheckedIndex(index)]; }
  const TKivImageFrame& GetFrame(int index) const { return FFrames[CheckedIndex(index)]; }
  TKivCustomImage& GetImage(int index) const { return GetFrame(index).Image(); }
  auto begin() const { return FFrames.begin(); }
  auto end() const { return FFrames.end(); }

  // These append a frame and return its index. The first takes the image over; the second borrows it.
  int Add(std::unique_ptr<TKivCustomImage> image, TKivFrameInfo info = {});
  int Add(TKivCustomImage& image, TKivFrameInfo info = {});

  void Delete(int index);

  // Drops the frames and resets FramesInfo.
  void Clear();

  // These replace the list by all frames of a file. If the reader raises, the frames read so far stay. Given
  // no reader, they look for a registered one; without any, LoadFromStream raises KivImageException, and
  // LoadFromFile returns false and changes nothing.
  void LoadFromStream(TStream& stream, TKivCustomImageReader& reader);
  void LoadFromStream(TStream& stream);
  void LoadFromFile(std::string_view path, TKivCustomImageReader& reader);
  bool LoadFromFile(std::string_view path);

  // These write all frames, on a canvas of the first one's size if FramesInfo says 0 by 0. An empty list
  // raises KivImageException. After any failure, a file is as it was. The last returns false if no writer is
  // registered for the name's extension.
  void SaveToStream(TStream& stream, TKivCustomImageWriter& writer) const;
  void SaveToFile(std::string_view path, TKivCustomImageWriter& writer) const;
  bool SaveToFile(std::string_view path) const;

 private:
  size_t CheckedIndex(int index) const;
  void ReadFrames(TKivCustomImageReader& reader);

  std::vector<TKivImageFrame> FFrames;
};

// Right and Bottom lie just outside.
struct TKivPixelRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

class TKivFrameCompositor {
 public:
  // The canvas is in pfColor16, or in pfRGBA8 where the frames have no more than 8 bits a channel.
  TKivFrameCompositor(int width, int height, TKivColor background, TKivPixelFormat format = pfColor16);

  const TKivMemoryImage& Canvas() const { return FCanvas; }

  // Starts again on a canvas filled with the background.
  void Reset();

  // Fills as much of the rectangle as lies on the canvas.
  void Fill(TKivPixelRect rect, TKivColor color);

  // Disposes of the previous frame and draws this one, which may be in any pixel format. Then gives `output`,
  // which may be null or the frame itself, the size, the format and the pixels of the canvas.
  void Add(const TKivCustomImage& frame, const TKivFrameInfo& info, TKivCustomImage* output = nullptr);

  // Hands the canvas over, once no frame is to follow; the compositor is left without one.
  TKivMemoryImage TakeCanvas() { return std::move(FCanvas); }

 private:
  TKivPixelRect Clip(TKivPixelRect rect) const;
  std::span<uint8_t> CanvasRow(TKivPixelRect clipped, int y);
  void DisposeOfPrevious();
  void Save(TKivPixelRect clipped);

  TKivMemoryImage FCanvas;
  TKivColor FBackground;
  TKivPixelRect FPreviousRect;
  TKivFrameDisposal FPreviousDisposal = fdNone;
  std::vector<uint8_t> FSaved;  // What lay under FPreviousRect, for fdPrevious.
};

}  // namespace kiv
