/*
 * Keeps a set of integers as sorted, disjoint ranges with both ends included. Overlapping finds
 * the affected stretch by binary search, and Add and Remove work out what should stand there and
 * let Replace swap it in. Callers must pass low <= high.
 */
#include <algorithm>

#include <kivquic/buffers.h>

namespace kivquic {

bool TQuicRangeSet::ContainsRange(uint64_t low, uint64_t high) const {
  const auto found = Overlapping(low, high);
  // One range has to cover it all; Add joins neighbours, so no two ranges could do so together.
  return !found.empty() && found[0].Low <= low && found[0].High >= high;
}

std::span<const TQuicRange> TQuicRangeSet::Overlapping(uint64_t low, uint64_t high) const {
  const auto first =
      std::partition_point(FRanges.begin(), FRanges.end(), [&](TQuicRange r) { return r.High < low; });
  const auto last = std::partition_point(first, FRanges.end(), [&](TQuicRange r) { return r.Low <= high; });
  return {first, last};
}

void TQuicRangeSet::Add(uint64_t low, uint64_t high) {
  // Looks one further on each side, without wrapping, to catch adjacent ranges: adding 4-6 to 1-3
  // and 7-9 leaves 1-9.
  const auto touching = Overlapping(low - (low > 0), high + (high < QuicNever));
  TQuicRange joined{low, high};
  if (!touching.empty()) joined = {std::min(low, touching.front().Low), std::max(high, touching.back().High)};
  Replace(touching, {&joined, 1});
}

void TQuicRangeSet::Remove(uint64_t low, uint64_t high) {
  const auto hit = Overlapping(low, high);
  if (hit.empty()) return;
  TQuicRange rest[2];
  size_t count = 0;
  // Removing 4-6 from 1-9 leaves 1-3 and 7-9. The comparisons also keep low - 1 and high + 1 from
  // wrapping.
  if (hit.front().Low < low) rest[count++] = {hit.front().Low, low - 1};
  if (hit.back().High > high) rest[count++] = {high + 1, hit.back().High};
  Replace(hit, {rest, count});
}

void TQuicRangeSet::Replace(std::span<const TQuicRange> old, std::span<const TQuicRange> ranges) {
  // An empty old still points to the place where the new ranges belong.
  const auto first = FRanges.begin() + (old.data() - FRanges.data());
  const ptrdiff_t common = std::min(std::ssize(old), std::ssize(ranges));
  const auto rest = FRanges.erase(std::copy_n(ranges.begin(), common, first), first + std::ssize(old));
  FRanges.insert(rest, ranges.begin() + common, ranges.end());
}

}  // namespace kivquic
