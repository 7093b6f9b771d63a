// At each pixel, the longest match is sought to the left, above, and at the 32 latest places whose first two
// pixels have the same hash. Of matches of one length, the first found is taken.
//
// The places of one hash lie side by side, each with a tag made of its first three pixels. So those that
// cannot match, which in a photograph are nearly all, are ruled out without a look at the image.

#include "vp8l/matchfinder.h"

#include <algorithm>
#include <array>

namespace kiv::vp8l {
namespace {

constexpr int MinLength = 3;
constexpr int MaxLength = 4096;
constexpr int MaxDistance = 0xFFF87;
constexpr int HashBits = 16;

uint32_t MixTwo(const uint32_t* pixels) { return pixels[0] * 0x1E35A7BD + pixels[1] * 0x9E3779B1; }
uint32_t Hash(const uint32_t* pixels) { return MixTwo(pixels) >> (32 - HashBits); }
uint16_t Tag(const uint32_t* pixels) { return (MixTwo(pixels) * 0x85EBCA6B + pixels[2] * 0xC2B2AE35) >> 16; }

// A ring of the latest places with one hash.
struct TBucket {
  static constexpr uint32_t Size = 32;

  bool Holds(uint16_t tag) const {
    uint16_t found = 0;
    for (const uint16_t other : Tags) found += other == tag;
    return found != 0;
  }

  uint32_t Count = 0;  // Of all that were ever added.
  std::array<uint16_t, Size> Tags{};
  std::array<int, Size> Positions{};
};

class TMatchFinder {
 public:
  TMatchFinder(std::span<const uint32_t> pixels, int width)
      : FPixels(pixels.data()), FCount(static_cast<int>(pixels.size())), FWidth(width) {}

  // The best match, or the pixel as a literal.
  TToken TokenAt(int position) const {
    const int limit = std::min(MaxLength, FCount - position);
    const uint32_t* here = FPixels + position;
    if (limit < MinLength) return {0, *here};
    int bestLength = MinLength - 1;
    int bestDistance = 0;
    const auto consider = [&](int distance) {
      if (distance > std::min(position, MaxDistance) || bestLength == limit) return;
      const uint32_t* there = here - distance;
      if (there[bestLength] != here[bestLength]) return;
      const auto length = static_cast<int>(std::mismatch(here, here + limit, there).first - here);
      if (length <= bestLength) return;
      bestLength = length;
      bestDistance = distance;
    };

    consider(1);
    consider(FWidth);
    const TBucket& bucket = FBuckets[FBucketIndexes[Hash(here)]];
    if (const uint16_t tag = Tag(here); bucket.Holds(tag)) {
      for (uint32_t age = 1; age <= std::min(bucket.Count, TBucket::Size); ++age) {
        const uint32_t slot = (bucket.Count - age) % TBucket::Size;
        if (bucket.Tags[slot] == tag) consider(position - bucket.Positions[slot]);
      }
    }
    return bestDistance == 0 ? TToken{0, *here} : TToken{uint32_t(bestLength), uint32_t(bestDistance)};
  }

  void Insert(int position) {
    if (position + MinLength > FCount) return;
    const uint32_t* here = FPixels + position;
    uint32_t& index = FBucketIndexes[Hash(here)];
    if (index == 0) {
      index = static_cast<uint32_t>(FBuckets.size());
      FBuckets.emplace_back();
    }
    TBucket& bucket = FBuckets[index];
    const uint32_t slot = bucket.Count++ % TBucket::Size;
    bucket.Tags[slot] = Tag(here);
    bucket.Positions[slot] = position;
  }

 private:
  const uint32_t* FPixels;
  int FCount;
  int FWidth;
  std::vector<uint32_t> FBucketIndexes = std::vector<uint32_t>(1 << HashBits);  // By hash.
  std::vector<TBucket> FBuckets{TBucket()};  // Made when needed; the first stays empty.
};

}  // namespace

TTokens FindMatches(std::span<const uint32_t> pixels, int width) {
  TMatchFinder finder(pixels, width);
  TTokens tokens;
  for (int position = 0; position < std::ssize(pixels);) {
    const TToken token = tokens.emplace_back(finder.TokenAt(position));
    for (uint32_t covered = std::max(token.Length, 1u); covered > 0; --covered) finder.Insert(position++);
  }
  return tokens;
}

}  // namespace kiv::vp8l
