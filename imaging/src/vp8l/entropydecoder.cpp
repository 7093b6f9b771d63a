/*
 * Decodes an entropy-coded image in the order in which the stream holds it: the cache size, for a
 * main image the map of groups, the prefix codes, and at last the pixels. The map is itself such
 * an image and comes back through the same reading path, but only one level deep, as a sub-image
 * has no map. What is read before the pixels is gathered in one coding, which stays unchanged
 * while they are decoded. Reading past the end is not noticed at once but tested between runs of
 * pixels, and every failure ends in an EWebPError.
 */
#include "vp8l/entropydecoder.h"

#include <cstring>

#include <kiv/imaging/kivwebpvp8l.h>

#include "vp8l/format.h"
#include "vp8l/prefixcode.h"

namespace kiv::vp8l {
namespace {

constexpr const char* Truncated = "Truncated WebP data";

using TPrefixGroup = std::array<TPrefixCode, AlphabetCount>;

// All that is needed to decode the pixels of one image.
struct TCoding {
  int CacheBits = 0;
  TTileMap GroupMap;  // Of indexes into Groups.
  std::vector<TPrefixGroup> Groups;
};

// 0 stands for no cache, and takes one bit. Where the flag is set, a size of 0 is refused just as
// 12 to 15 are.
int ReadCacheBits(TBitReader& bits) {
  if (!bits.ReadBits(1)) return 0;
  const int cacheBits = bits.ReadBits(4);
  if (cacheBits < 1 || cacheBits > MaxCacheBits) throw EWebPError("Invalid colour cache size in WebP data");
  return cacheBits;
}

// A map whose single tile covers any image.
TTileMap SingleTile() {
  // Any column or row shifted right by 31 gives tile 0, and 1 << 31 is beyond any row, so in
  // ReadPixels a run then lasts to the end of its row.
  TTileMap map{31, TCodedImage(1, 1)};
  map.Tiles.Pixels()[0] = 0;
  return map;
}

TPrefixGroup ReadGroup(TBitReader& bits, int cacheBits) {
  TPrefixGroup group;
  for (int alphabet = 0; alphabet < AlphabetCount; ++alphabet) {
    // Only the green alphabet grows with the cache: 4 cache bits make it 280 + 16 = 296 symbols.
    const int cacheSize = alphabet == alGreen && cacheBits != 0 ? 1 << cacheBits : 0;
    group[alphabet] = TPrefixCode::Read(bits, AlphabetSizes[alphabet] + cacheSize);
  }
  return group;
}

// A single tile may name group 65535. All groups up to that are read, but only those in use are kept.
void ReadGroups(TBitReader& bits, TCoding& coding) {
  const std::span<uint32_t> tiles = coding.GroupMap.Tiles.Pixels();
  // The group number lies in the red and green bytes, so 0xFF000300 names group 3.
  for (uint32_t& tile : tiles) tile = tile >> 8 & 0xFFFF;
  std::vector<bool> used(std::ranges::max(tiles) + 1);
  for (const uint32_t tile : tiles) used[tile] = true;

  std::vector<uint32_t> indexes;
  for (const bool isUsed : used) {
    indexes.push_back(static_cast<uint32_t>(coding.Groups.size()));
    // An unused group must be read too, for its bits stand before those of the next. With tiles
    // naming 0 and 5, six groups are read, and 5 is renumbered to 1.
    TPrefixGroup group = ReadGroup(bits, coding.CacheBits);
    if (isUsed) coding.Groups.push_back(std::move(group));
  }
  for (uint32_t& tile : tiles) tile = indexes[tile];
}

// A length or a distance code, from its prefix and the extra bits that follow.
inline size_t ReadPrefixedValue(TBitReader& bits, uint32_t prefix) {
  // Prefix 6 has 2 extra bits and a base of 2 << 2 = 8, so it yields 9 to 12. The result is at
  // least 1, which DistanceOf relies on when it subtracts 1 from a code.
  if (prefix < 4) return prefix + 1;
  const uint32_t extraBits = (prefix - 2) >> 1;
  return ((2 + (prefix & 1)) << extraBits) + bits.ReadBits(extraBits) + 1;
}

// At width 100, code 4 is {-1, 1}, or 99 pixels back, and code 121 is a plain distance of 1. In a
// narrow image a neighbour to the right may come out at 0 or less, and then counts as 1.
size_t DistanceOf(size_t code, size_t width) {
  if (code > NeighborCount) return code - NeighborCount;
  return std::max(DistanceMap[code - 1].Distance(static_cast<int>(width)), 1);
}

// The source may overlap the target, and pixels just written must then be read again: distance 2
// and length 5 after A B give A B A B A. So the copy runs forward, one pixel at a time.
void CopyBack(uint32_t* target, size_t distance, size_t length) {
  const uint32_t* source = target - distance;
  if (distance == 1) {
    std::fill_n(target, length, *source);
  } else {
    for (size_t i = 0; i < length; ++i) target[i] = source[i];
  }
}

inline uint32_t ReadLiteral(TBitReader& bits, const TPrefixGroup& group, uint32_t green) {
  static_assert(3 * MaxCodeLength <= TBitReader::RefilledBits);
  const uint32_t red = group[alRed].ReadSymbol(bits);
  const uint32_t blue = group[alBlue].ReadSymbol(bits);
  // The Refill in ReadRun covers three codes of the greatest length: green, red and blue. Alpha is
  // a fourth, so bits are asked for again.
  bits.Need(MaxCodeLength);
  return group[alAlpha].ReadSymbol(bits) << 24 | red << 16 | green << 8 | blue;
}

// Carries out a back reference at `position`, and returns its length.
inline size_t ReadCopy(TBitReader& bits, const TPrefixGroup& group, uint32_t prefix, const TCodedImage& image,
                       size_t position) {
  const size_t length = ReadPrefixedValue(bits, prefix);
  const size_t distance =
      DistanceOf(ReadPrefixedValue(bits, group[alDistance].ReadSymbol(bits)), image.Width());
  // Checked before anything is written: the source may not start before the image, nor the copy
  // end after it. Passing the end of a tile or a row is allowed.
  if (distance > position || length > image.Pixels().size() - position) {
    throw EWebPError(bits.IsPastEnd() ? Truncated : "Invalid back reference in WebP data");
  }
  CopyBack(&image.Pixels()[position], distance, length);
  return length;
}

// Decodes from `position` to `end`, or beyond if a back reference goes further, and returns how far it came.
template <bool HasCache>
size_t ReadRun(TBitReader& reader, const TPrefixGroup& group, std::span<uint32_t> cache, int cacheBits,
               const TCodedImage& image, size_t position, size_t end) {
  TBitReader bits = reader;  // A local copy can live in registers.
  uint32_t* const pixels = image.Pixels().data();
  // Without a cache, CacheIndex would shift by 32, which is undefined, so that variant leaves the
  // call out.
  const auto remember = [&](uint32_t pixel) {
    if constexpr (HasCache) cache[CacheIndex(pixel, cacheBits)] = pixel;
  };
  while (position < end) {
    bits.Refill();
    const uint32_t symbol = group[alGreen].ReadSymbol(bits);
    if (symbol < LiteralCount) {
      remember(pixels[position++] = ReadLiteral(bits, group, symbol));
    } else if (HasCache && symbol >= FirstCacheSymbol) {
      remember(pixels[position++] = cache[symbol - FirstCacheSymbol]);
    } else {
      const size_t length = ReadCopy(bits, group, symbol - LiteralCount, image, position);
      // Copied pixels enter the cache one by one as well, in stream order, since a later one may
      // replace an earlier one in its slot.
      for (size_t i = 0; i < length; ++i) remember(pixels[position++]);
    }
  }
  // The caller's reader must catch up, or the next run would decode the same bits again.
  reader = bits;
  return position;
}

// Works in runs that stay within one tile and one row, so that the group is looked up once for
// each. At width 100 with tiles of 16, position 37 is in column 2 and its run ends at 48; the last
// column ends at 100, not 112.
void ReadPixels(TBitReader& bits, const TCoding& coding, const TCodedImage& image) {
  std::vector<uint32_t> cache(size_t{1} << coding.CacheBits);
  const auto readRun = coding.CacheBits != 0 ? ReadRun<true> : ReadRun<false>;
  const int tileBits = coding.GroupMap.Bits;
  size_t rowStart = 0;
  size_t y = 0;
  for (size_t position = 0; position < image.Pixels().size() && !bits.IsPastEnd();) {
    // A back reference may have passed several rows, hence a loop and not a single step.
    for (; position >= rowStart + image.Width(); rowStart += image.Width()) ++y;
    const size_t column = (position - rowStart) >> tileBits;
    const TPrefixGroup& group = coding.Groups[coding.GroupMap.Tiles.Row(y >> tileBits)[column]];
    const size_t end = rowStart + std::min((column + 1) << tileBits, image.Width());
    position = readRun(bits, group, cache, coding.CacheBits, image, position, end);
  }
  if (bits.IsPastEnd()) throw EWebPError(Truncated);
}

TCodedImage ReadImage(TBitReader& bits, int width, int height, bool isMain, const TWebPStorage& storage) {
  TCoding coding;
  coding.CacheBits = ReadCacheBits(bits);
  // A sub-image has no bit for the map, so none may be read for it.
  coding.GroupMap = isMain && bits.ReadBits(1) ? ReadTileMap(bits, width, height) : SingleTile();
  // Needs the cache size, which sets the length of the green alphabet, and the map, which tells
  // how many groups there are.
  ReadGroups(bits, coding);
  TCodedImage image = storage
                          ? TCodedImage(width, height, storage(size_t{static_cast<unsigned>(width)} * height))
                          : TCodedImage(width, height);
  ReadPixels(bits, coding, image);
  return image;
}

}  // namespace

TCodedImage ReadMainImage(TBitReader& bits, int width, int height, const TWebPStorage& storage) {
  return ReadImage(bits, width, height, true, storage);
}

TCodedImage ReadSubImage(TBitReader& bits, int width, int height) {
  return ReadImage(bits, width, height, false, {});
}

TTileMap ReadTileMap(TBitReader& bits, int width, int height) {
  // Tiles have sides of 4 to 512 pixels. At width 100 and 4 bits, the map is 7 tiles wide, the
  // last one only partly used.
  const int tileBits = bits.ReadBits(3) + 2;
  return {tileBits, ReadSubImage(bits, DivRoundUp(width, tileBits), DivRoundUp(height, tileBits))};
}

}  // namespace kiv::vp8l
