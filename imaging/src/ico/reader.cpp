/*
 * Reads icons and cursors: a directory whose entries each point to a PNG file or a bitmap.
 * ReadDirectory fills FEntries and notes damage in FDamage, RequireSound turns that note into an
 * exception, ScanEntries corrects the entries from their data, and ReadEntryWithin decodes one.
 * Offsets count from FStart, where the directory began, so an icon may lie within a longer stream.
 * A plain read decodes the best entry and a frame read each in turn; both work on what
 * ReadDirectory has left behind.
 */
#include <kiv/imaging/kivreadico.h>

#include <algorithm>

#include <kiv/core/format.h>
#include <kiv/image/handlers.h>

#include "ico/bitmap.h"

namespace kiv {
namespace {

constexpr const char* NotAnIcon = "Not a valid icon file";

bool IsPNG(TByteSpan data) { return AsText(data).starts_with(AsText(ICOPNGSignature)); }

// The header has few bytes to tell an icon by, so the records are tested too. Zero passes in both
// fields, as a record may leave them unstated. The search needs Depths to stay sorted.
bool HasPlausibleDepth(const TIconDirEntry& record) {
  constexpr uint16_t Depths[] = {0, 1, 2, 4, 8, 16, 24, 32};
  return record.PlanesOrHotSpotX <= 1 && std::ranges::binary_search(Depths, record.BitsOrHotSpotY);
}

TIconEntry EntryOf(const TIconDirEntry& record, TIconType type) {
  // A size of 256 does not fit in the directory's byte and is stored as 0.
  TIconEntry entry{.Width = record.Width == 0 ? 256 : record.Width,
                   .Height = record.Height == 0 ? 256 : record.Height,
                   .DataOffset = record.DataOffset,
                   .DataSize = record.DataSize};
  // The same two fields hold the hot spot in a cursor, but planes and depth in an icon.
  if (type == itCursor) {
    entry.HotSpotX = record.PlanesOrHotSpotX;
    entry.HotSpotY = record.BitsOrHotSpotY;
  } else {
    entry.BitsPerPixel = record.BitsOrHotSpotY;
  }
  return entry;
}

void ScanPNGEntry(TByteSpan start, TIconEntry& entry) {
  // Indexed by PNG colour type; types 1 and 5 do not exist and count no channels. Type 6, RGBA, at
  // 8 bits per sample gives 8 * 4 = 32.
  constexpr int ChannelsByColorType[] = {1, 0, 3, 1, 2, 0, 4};
  entry.Format = iefPNG;
  // The size, depth and colour type lie in the first 26 bytes. Without them the directory's
  // figures stand.
  if (start.size() < 26) return;
  entry.Width = LoadBE<int32_t>(&start[16]);
  entry.Height = LoadBE<int32_t>(&start[20]);
  if (start[25] < std::size(ChannelsByColorType))
    entry.BitsPerPixel = start[24] * ChannelsByColorType[start[25]];
}

}  // namespace

TKivReaderICO::TKivReaderICO() : TKivCustomImageReader(NotAnIcon) {}

// A header and entries of the right form make an icon file; where the data lies only tells whether it is
// damaged, which reading then reports.
bool TKivReaderICO::ReadDirectory(TStream& stream) {
  FEntries.clear();
  FDamage.clear();
  FStart = FEnd = stream.Position();
  std::array<uint8_t, TIconDirEntry::StoredSize> bytes;
  if (stream.ReadUpTo(std::span(bytes).first(TIconDir::StoredSize)) < TIconDir::StoredSize) return false;
  const TIconDir header = TIconDir::Load(bytes.data());
  if (header.Reserved != 0 || header.Type != IconType() || header.Count == 0) return false;

  const size_t directorySize = TIconDir::StoredSize + header.Count * TIconDirEntry::StoredSize;
  const int64_t streamSize = stream.Size();
  while (FEntries.size() < header.Count) {
    // A file that ends within its directory is an icon file by its form, however few entries it keeps.
    if (stream.ReadUpTo(bytes) < bytes.size()) {
      FDamage = Format("The icon directory of %d entries is cut short", header.Count);
      return true;
    }
    const TIconDirEntry record = TIconDirEntry::Load(bytes.data());
    // One such record makes the whole file no icon, whatever came before it.
    if (record.DataSize == 0 || (IconType() == itIcon && !HasPlausibleDepth(record))) return false;
    const int index = GetEntryCount();
    FEnd = std::max(FEnd, FStart + record.DataOffset + record.DataSize);
    // Only the first damage is kept. Two entries make a directory of 6 + 2 * 16 = 38 bytes, so an
    // offset below 38 overlaps it. FEnd is the furthest end so far, so the entry that first takes
    // it past the stream is the one named.
    if (FDamage.empty() && record.DataOffset < directorySize) {
      FDamage = Format("The data of icon entry %d overlaps the directory", index);
    } else if (FDamage.empty() && FEnd > streamSize) {
      FDamage = Format("The data of icon entry %d lies beyond the end of the file", index);
    }
    FEntries.push_back(EntryOf(record, IconType()));
  }
  return true;
}

void TKivReaderICO::RequireSound() const {
  if (!FDamage.empty()) throw KivImageException(FDamage);
}

// The directory cannot state a size above 256, nor a cursor's depth, and is often careless about the rest.
void TKivReaderICO::ScanEntries(TStream& stream) {
  for (TIconEntry& entry : FEntries) {
    stream.SetPosition(FStart + entry.DataOffset);
    // ScanPNGEntry looks at 26 bytes and ScanBMPEntry at 16, so 40 are enough for either. An entry
    // of less than 16 bytes that is no PNG keeps what the directory states.
    const TBytes start = stream.ReadBytes(std::min(entry.DataSize, 40u));
    if (IsPNG(start)) {
      ScanPNGEntry(start, entry);
    } else if (start.size() >= 16) {
      ScanBMPEntry(start, entry);
    }
  }
}

// Loads the entries without decoding a picture, and leaves the stream after the furthest data.
void TKivReaderICO::LoadFromStream(TStream& stream) {
  if (!ReadDirectory(stream)) throw KivImageException(NotAnIcon);
  RequireSound();
  ScanEntries(stream);
  stream.SetPosition(FEnd);
}

TIconEntry TKivReaderICO::GetEntry(int index) const {
  if (index < 0 || index >= GetEntryCount())
    throw KivImageException(Format("Icon entry index %d out of range", index));
  return FEntries[index];
}

// The largest area wins, then the greatest depth, then the earliest entry: 48x48 at 8 bits beats
// 32x32 at 32. Areas are compared in 64 bits because a PNG header may state huge sides. Without
// entries the answer is -1, which GetEntry refuses.
int TKivReaderICO::BestEntry() const {
  const auto merit = [](const TIconEntry& entry) {
    return std::pair(int64_t{entry.Width} * entry.Height, entry.BitsPerPixel);
  };
  return FEntries.empty()
             ? -1
             : static_cast<int>(std::ranges::max_element(FEntries, {}, merit) - FEntries.begin());
}

// Answers a default size where loading throws an EError, so a caller can ask about a stream that
// may hold no icon. The stream is moved either way.
TKivImageSize TKivReaderICO::BestSize(TStream& stream) try {
  LoadFromStream(stream);
  const TIconEntry best = GetEntry(BestEntry());
  return {best.Width, best.Height};
} catch (const EError&) {
  return {};
}

void TKivReaderICO::ReadEntry(TStream& stream, int index, TKivCustomImage& image) const {
  // A direct call may use the whole of MaxPixels, while InternalRead and InternalReadFrame pass
  // what RemainingPixels leaves them.
  ReadEntryWithin(stream, index, image, MaxPixels);
}

// The entry's own reader checks its header against what this read may still hold, before it decodes.
void TKivReaderICO::ReadEntryWithin(TStream& stream, int index, TKivCustomImage& image,
                                    int64_t maxPixels) const {
  const TIconEntry entry = GetEntry(index);
  stream.SetPosition(FStart + entry.DataOffset);
  const TBytes data = stream.ReadBytes(entry.DataSize);
  // Told from the data itself, so that decoding does not depend on ScanEntries having set the
  // format.
  if (IsPNG(data)) {
    TViewStream file(data);
    TKivReaderPNG reader;
    reader.MaxPixels = maxPixels;
    reader.NarrowImages = NarrowImages;
    reader.ImageRead(file, image);
  } else {
    ReadBMPEntry(data, image, maxPixels);
  }
  // The hot spot is known only from the directory, so it is added to the decoded image here.
  if (IconType() == itCursor) {
    image.SetExtra(ExtraHotSpotX, std::to_string(entry.HotSpotX));
    image.SetExtra(ExtraHotSpotY, std::to_string(entry.HotSpotY));
  }
}

void TKivReaderICO::InternalRead(TStream& stream, TKivCustomImage& image) {
  RequireSound();
  // Has to come before BestEntry, which would otherwise compare the sizes and depths of the
  // directory.
  ScanEntries(stream);
  ReadEntryWithin(stream, BestEntry(), image, RemainingPixels());
  stream.SetPosition(FEnd);
}

TKivFramesInfo TKivReaderICO::InternalBeginFrames(TStream& stream) {
  RequireSound();
  ScanEntries(stream);
  FNextFrame = 0;
  // There is a first entry: ReadDirectory refuses a count of 0, and RequireSound has thrown if the
  // directory was cut short.
  return {.Width = FEntries[0].Width, .Height = FEntries[0].Height, .FrameCount = GetEntryCount()};
}

bool TKivReaderICO::InternalReadFrame(TStream& stream, TKivCustomImage& image, TKivFrameInfo& info) {
  if (FNextFrame >= GetEntryCount()) return false;
  ReadEntryWithin(stream, FNextFrame, image, RemainingPixels());
  // Moves on only after a successful read, so a frame that throws stays the next one.
  ++FNextFrame;
  info.Kind = fkVariant;
  return true;
}

bool RegisterICOReaders() {
  // Cursors are registered only if registering icons has answered true.
  return ImageHandlers().RegisterImageReader<TKivReaderICO>("ICO Format", "ico") &&
         ImageHandlers().RegisterImageReader<TKivReaderCUR>("CUR Format", "cur");
}

}  // namespace kiv
