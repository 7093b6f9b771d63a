// Including this header registers the writers for "ico" and "cur".

#pragma once

#include <cstdint>
#include <vector>

#include <kiv/image/codec.h>
#include <kiv/imaging/icoshared.h>

namespace kiv {

// With iwfAuto, an image with a side of 256 is stored as PNG, and a smaller one as a bitmap.
enum TIconWriteFormat : uint8_t { iwfAuto, iwfBMP, iwfPNG };

// Writes up to 65535 images of 1 to 256 pixels to a side, with 32 bits to a pixel. Anything else, or no image
// at all, raises KivImageException.
class TKivWriterICO : public TKivCustomImageWriter {
 public:
  TIconWriteFormat WriteFormat = iwfAuto;

  virtual TIconType IconType() const { return itIcon; }
  bool TakesNarrowImages() const override { return true; }
  TKivFrameKinds FrameKinds() const override { return {fkVariant}; }
  void CheckImageSize(TKivImageSize size) const override;

  // Collects images, and writes them as one file. ImageWrite leaves them alone; a sequence of frames drops
  // them.
  void AddImage(const TKivCustomImage& image);
  int GetCount() const { return static_cast<int>(FEntries.size()); }
  void Clear() { FEntries.clear(); }
  void SaveToStream(TStream& stream) const { Save(stream, FEntries); }

  // The data of one entry.
  static TBytes EncodeBMP(const TKivCustomImage& image);
  static TBytes EncodePNG(const TKivCustomImage& image);

 protected:
  void InternalWrite(TStream& stream, const TKivCustomImage& image) override {
    Save(stream, {Encode(image)});
  }
  void InternalBeginFrames(TStream&, const TKivFramesInfo&) override { Clear(); }
  void InternalWriteFrame(TStream&, const TKivCustomImage& image, const TKivFrameInfo&) override {
    AddImage(image);
  }
  void InternalEndFrames(TStream& stream) override { Save(stream, std::exchange(FEntries, {})); }

 private:
  struct TIconWriterEntry {
    TIconDirEntry Record;
    TBytes Data;
  };

  TIconWriterEntry Encode(const TKivCustomImage& image) const;
  void Save(TStream& stream, const std::vector<TIconWriterEntry>& entries) const;

  std::vector<TIconWriterEntry> FEntries;
};

// The same for cursors. Each image's hot spot is in its extras "HotSpotX" and "HotSpotY", or else at 0.
class TKivWriterCUR : public TKivWriterICO {
 public:
  TIconType IconType() const override { return itCursor; }
};

bool RegisterICOWriters();
inline const bool ICOWritersRegistered = RegisterICOWriters();

}  // namespace kiv
