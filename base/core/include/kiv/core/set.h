#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include <kiv/core/errors.h>

namespace kiv {

// A set of values of the enumeration E, whose ordinals lie below Capacity. It is a small value type.
//
//   TSet<TOption> options{opFast, opQuiet};
//   if (options.Contains(opFast)) options.Exclude(opQuiet);
//   for (TOption option : options) ...   // in ascending order
template <class E, size_t Capacity = 64>
class TSet {
 public:
  class TIterator {
   public:
    constexpr TIterator(const TSet& set, size_t from) : FSet(&set), FOrdinal(set.NextOrdinal(from)) {}
    constexpr E operator*() const { return static_cast<E>(FOrdinal); }
    constexpr TIterator& operator++() { return *this = TIterator(*FSet, FOrdinal + 1); }
    constexpr bool operator==(const TIterator&) const = default;

   private:
    const TSet* FSet;
    size_t FOrdinal;
  };

  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> elements) {
    for (const E element : elements) Include(element);
  }

  // The set that holds ordinal n where bit n is set, and the reverse; both cover the ordinals below 64.
  static constexpr TSet FromBits(uint64_t bits) {
    TSet set;
    set.FWords[0] = bits;
    return set;
  }
  constexpr uint64_t Bits() const { return FWords[0]; }

  constexpr bool Contains(E element) const { return Has(static_cast<size_t>(element)); }
  constexpr bool ContainsAny(const TSet& other) const { return !(*this & other).IsEmpty(); }
  constexpr bool ContainsAll(const TSet& other) const { return (other - *this).IsEmpty(); }
  constexpr bool IsEmpty() const { return *this == TSet(); }

  constexpr size_t Count() const {
    size_t count = 0;
    for (const uint64_t word : FWords) count += std::popcount(word);
    return count;
  }

  // These raise ERangeError for an ordinal that is not below Capacity.
  constexpr void Include(E element) { Set(element, true); }
  constexpr void Exclude(E element) { Set(element, false); }
  constexpr void Set(E element, bool included) {
    const auto ordinal = static_cast<size_t>(element);
    if (ordinal >= Capacity) throw ERangeError("The element lies beyond the capacity of its set");
    const uint64_t bit = uint64_t{1} << ordinal % 64;
    FWords[ordinal / 64] = (FWords[ordinal / 64] & ~bit) | (included ? bit : 0);
  }

  // Union, intersection and difference.
  constexpr TSet& operator|=(const TSet& other) {
    for (size_t i = 0; i < FWords.size(); ++i) FWords[i] |= other.FWords[i];
    return *this;
  }
  constexpr TSet& operator&=(const TSet& other) {
    for (size_t i = 0; i < FWords.size(); ++i) FWords[i] &= other.FWords[i];
    return *this;
  }
  constexpr TSet& operator-=(const TSet& other) {
    for (size_t i = 0; i < FWords.size(); ++i) FWords[i] &= ~other.FWords[i];
    return *this;
  }
  friend constexpr TSet operator|(TSet a, const TSet& b) { return a |= b; }
  friend constexpr TSet operator&(TSet a, const TSet& b) { return a &= b; }
  friend constexpr TSet operator-(TSet a, const TSet& b) { return a -= b; }
  constexpr bool operator==(const TSet&) const = default;

  constexpr TIterator begin() const { return {*this, 0}; }
  constexpr TIterator end() const { return {*this, Capacity}; }

 private:
  constexpr bool Has(size_t ordinal) const {
    return ordinal < Capacity && (FWords[ordinal / 64] >> ordinal % 64 & 1);
  }

  constexpr size_t NextOrdinal(size_t from) const {
    while (from < Capacity && !Has(from)) ++from;
    return from;
  }

  std::array<uint64_t, (Capacity + 63) / 64> FWords{};
};

}  // namespace kiv
