// Including this header registers the readers for "ico" and "cur".

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kiv/image/codec.h>
#include <kiv/imaging/icoshared.h>

namespace kiv {

enum TIconEntryFormat : uint8_t { iefBMP, iefPNG };

struct TIconEntry {
  int Width = 0;
  int Height = 0;
  int BitsPerPixel = 0;
  uint16_t HotSpotX = 0;
  uint16_t HotSpotY = 0;
  uint32_t DataOffset = 0;
  uint32_t DataSize = 0;
  TIconEntryFormat Format = iefBMP;
};

// ImageRead gives the best entry, and the frames are all of them. Pixels that a mask hides lose their colour.
// Afterwards the stream stands behind the file.
class TKivReaderICO : public TKivCustomImageReader {
 public:
  TKivReaderICO();

  virtual TIconType IconType() const { return itIcon; }

  // Reads the directory, and what the start of each entry's data says about it. Raises KivImageException for
  // a stream that holds no icon file, or one whose entries lie outside the data or over the directory.
  void LoadFromStream(TStream& stream);

  int GetEntryCount() const { return static_cast<int>(FEntries.size()); }
  TIconEntry GetEntry(int index) const;

  // The largest, and of those the first with the most bits to a pixel; -1 if there is none.
  int BestEntry() const;

  // Decodes an entry of the file that was last loaded from `stream`, of no more than MaxPixels.
  void ReadEntry(TStream& stream, int index, TKivCustomImage& image) const;

  static TKivImageSize InternalSize(TStream& stream) { return TKivReaderICO().BestSize(stream); }

 protected:
  bool InternalCheck(TStream& stream) override { return ReadDirectory(stream); }
  void InternalRead(TStream& stream, TKivCustomImage& image) override;
  TKivFramesInfo InternalBeginFrames(TStream& stream) override;
  bool InternalReadFrame(TStream& stream, TKivCustomImage& image, TKivFrameInfo& info) override;
  void InternalEndFrames(TStream& stream) override { stream.SetPosition(FEnd); }

  TKivImageSize BestSize(TStream& stream);

 private:
  bool ReadDirectory(TStream& stream);
  void RequireSound() const;
  void ScanEntries(TStream& stream);
  void ReadEntryWithin(TStream& stream, int index, TKivCustomImage& image, int64_t maxPixels) const;

  int64_t FStart = 0;
  int64_t FEnd = 0;
  std::vector<TIconEntry> FEntries;
  std::string FDamage;  // What is wrong with a file that is an icon file by its form.
  int FNextFrame = 0;
};

// The same for cursors, whose images get the extras "HotSpotX" and "HotSpotY".
class TKivReaderCUR : public TKivReaderICO {
 public:
  TIconType IconType() const override { return itCursor; }

  static TKivImageSize InternalSize(TStream& stream) { return TKivReaderCUR().BestSize(stream); }
};

bool RegisterICOReaders();
inline const bool ICOReadersRegistered = RegisterICOReaders();

}  // namespace kiv
