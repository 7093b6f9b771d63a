#include <kiv/imaging/icoshared.h>

namespace kiv {

TIconDir TIconDir::Load(const uint8_t* bytes) {
  return {LoadLE<uint16_t>(bytes), LoadLE<uint16_t>(bytes + 2), LoadLE<uint16_t>(bytes + 4)};
}

void TIconDir::AppendTo(TBytes& bytes) const {
  for (const uint16_t field : {Reserved, Type, Count}) AppendLE<uint16_t>(bytes, field);
}

// The two bytes after the size hold a count of colours, which nobody needs, and nothing.
TIconDirEntry TIconDirEntry::Load(const uint8_t* bytes) {
  return {bytes[0],
          bytes[1],
          LoadLE<uint16_t>(bytes + 4),
          LoadLE<uint16_t>(bytes + 6),
          LoadLE<uint32_t>(bytes + 8),
          LoadLE<uint32_t>(bytes + 12)};
}

void TIconDirEntry::AppendTo(TBytes& bytes) const {
  bytes.push_back(Width);
  bytes.push_back(Height);
  for (const uint16_t field : {uint16_t{0}, PlanesOrHotSpotX, BitsOrHotSpotY})
    AppendLE<uint16_t>(bytes, field);
  for (const uint32_t field : {DataSize, DataOffset}) AppendLE<uint32_t>(bytes, field);
}

}  // namespace kiv
