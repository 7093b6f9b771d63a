// Arithmetic that is defined for every input: rounding that saturates, and sizes that cannot wrap.

#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

namespace kiv {

// To an integer, towards zero. A value beyond T gives the nearest end of T's range; NaN gives 0.
template <std::integral T = int, std::floating_point F>
constexpr T Trunc(F value) {
  using TLimits = std::numeric_limits<T>;
  if (value >= static_cast<F>(TLimits::max())) return TLimits::max();
  if (value > static_cast<F>(TLimits::min())) return static_cast<T>(value);
  return value <= static_cast<F>(TLimits::min()) ? TLimits::min() : 0;
}

// The same to the nearest integer with ties to even, downwards, and upwards.
template <std::integral T = int, std::floating_point F>
T Round(F value) {
  return Trunc<T>(std::rint(value));
}

template <std::integral T = int, std::floating_point F>
T Floor(F value) {
  return Trunc<T>(std::floor(value));
}

template <std::integral T = int, std::floating_point F>
T Ceil(F value) {
  return Trunc<T>(std::ceil(value));
}

// The value of T that is nearest to `value`.
template <std::integral T, std::integral U>
constexpr T Saturate(U value) {
  if (std::in_range<T>(value)) return static_cast<T>(value);
  return value > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

// Division that rounds downwards, and its remainder, which is never negative. `divisor` must be positive.
template <std::signed_integral T>
constexpr T FloorDiv(T value, std::type_identity_t<T> divisor) {
  return value / divisor - (value % divisor < 0 ? 1 : 0);
}

template <std::signed_integral T>
constexpr T FloorMod(T value, std::type_identity_t<T> divisor) {
  const T rest = value % divisor;
  return rest < 0 ? rest + divisor : rest;
}

// The exact sum or product of integers of any types. False if it does not fit `result`.
template <std::integral T>
constexpr bool TryAdd(std::integral auto a, std::integral auto b, T& result) {
  T exact{};
  if (__builtin_add_overflow(a, b, &exact)) return false;
  result = exact;
  return true;
}

template <std::integral T>
constexpr bool TryMultiply(std::integral auto a, std::integral auto b, T& result) {
  T exact{};
  if (__builtin_mul_overflow(a, b, &exact)) return false;
  result = exact;
  return true;
}

[[noreturn]] void RaiseSizeOverflow();

// The same for sizes: raises ERangeError if the result is negative or needs more than 64 bits.
constexpr uint64_t CheckedAdd(std::integral auto a, std::integral auto b) {
  uint64_t sum = 0;
  if (!TryAdd(a, b, sum)) RaiseSizeOverflow();
  return sum;
}

constexpr uint64_t CheckedMultiply(std::integral auto a, std::integral auto b) {
  uint64_t product = 0;
  if (!TryMultiply(a, b, product)) RaiseSizeOverflow();
  return product;
}

}  // namespace kiv
