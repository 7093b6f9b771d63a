/*
 * Encodes images as the entries of an icon or cursor file and writes that file. AddImage encodes
 * its image at once and keeps the bytes beside a directory record that still lacks its place in
 * the file. Save completes copies of these records, since an offset depends on the number of
 * entries and on the data before it, and then writes the directory and the data in the same order.
 */
#include <kiv/imaging/kivwriteico.h>

#include <algorithm>
#include <limits>

#include <kiv/core/format.h>
#include <kiv/core/numbertext.h>
#include <kiv/image/handlers.h>

namespace kiv {
namespace {

constexpr int MaxSide = 256;
constexpr int MaxEntries = 0xFFFF;

[[noreturn]] void RaiseBadSize(TKivImageSize size) {
  throw KivImageException(
      Format("An icon image is 1 to 256 pixels wide and high, not %dx%d", size.Width, size.Height));
}

uint16_t HotSpot(const TKivCustomImage& image, std::string_view extra) {
  return static_cast<uint16_t>(ParseIntOr(image.GetExtra(extra), 0));
}

}  // namespace

TBytes TKivWriterICO::EncodePNG(const TKivCustomImage& image) {
  TMemoryStream stream;
  TKivWriterPNG writer;
  // The record that Encode makes declares 32 bits a pixel, so an opaque image gets alpha too.
  writer.AlwaysAlpha = true;
  writer.ImageWrite(stream, image);
  return stream.TakeBytes();
}

void TKivWriterICO::CheckImageSize(TKivImageSize size) const {
  if (std::max(size.Width, size.Height) > MaxSide) RaiseBadSize(size);
}

TKivWriterICO::TIconWriterEntry TKivWriterICO::Encode(const TKivCustomImage& image) const {
  const auto [width, height] = image.Size();
  if (image.IsEmpty()) RaiseBadSize(image.Size());
  CheckImageSize(image.Size());
  // A side of 256 wraps to 0 in its byte, which is how the format spells 256.
  TIconDirEntry record{static_cast<uint8_t>(width), static_cast<uint8_t>(height), 1, 32};
  // A cursor stores its hot spot in the two fields where an icon has planes and bits.
  if (IconType() == itCursor) {
    record.PlanesOrHotSpotX = HotSpot(image, ExtraHotSpotX);
    record.BitsOrHotSpotY = HotSpot(image, ExtraHotSpotY);
  }
  // Automatic choice takes PNG once the longer side is 256: 256x64 becomes PNG, 255x255 BMP.
  const bool asPNG = WriteFormat == iwfPNG || (WriteFormat == iwfAuto && std::max(width, height) == MaxSide);
  return {record, asPNG ? EncodePNG(image) : EncodeBMP(image)};
}

void TKivWriterICO::AddImage(const TKivCustomImage& image) {
  if (GetCount() == MaxEntries) throw KivImageException("Too many icon images");
  FEntries.push_back(Encode(image));
}

void TKivWriterICO::Save(TStream& stream, const std::vector<TIconWriterEntry>& entries) const {
  if (entries.empty()) throw KivImageException("No icon images to write");
  TBytes directory;
  TIconDir{0, IconType(), static_cast<uint16_t>(entries.size())}.AppendTo(directory);
  uint64_t offset = TIconDir::StoredSize + entries.size() * TIconDirEntry::StoredSize;
  for (const TIconWriterEntry& entry : entries) {
    TIconDirEntry record = entry.Record;
    record.DataOffset = static_cast<uint32_t>(offset);
    record.DataSize = static_cast<uint32_t>(entry.Data.size());
    record.AppendTo(directory);
    offset += entry.Data.size();
  }
  // The sum has 64 bits, so an overflow that the casts above cut off still shows here, before
  // anything is written.
  if (offset > std::numeric_limits<uint32_t>::max()) throw KivImageException("Too many icon images");

  stream.WriteBuffer(directory);
  for (const TIconWriterEntry& entry : entries) stream.WriteBuffer(entry.Data);
}

bool RegisterICOWriters() {
  return ImageHandlers().RegisterImageWriter<TKivWriterICO>("ICO Format", "ico") &&
         ImageHandlers().RegisterImageWriter<TKivWriterCUR>("CUR Format", "cur");
}

}  // namespace kiv
