// The FNV-1a hash. Its values are the same everywhere and may be stored; it does not resist an attacker.

#pragma once

#include <cstdint>
#include <string_view>

namespace kiv {

inline constexpr uint32_t FnvPrime32 = 0x01000193;
inline constexpr uint32_t FnvBasis32 = 0x811c9dc5;
inline constexpr uint64_t FnvPrime64 = 0x100000001b3;
inline constexpr uint64_t FnvBasis64 = 0xcbf29ce484222325;

// Pass an earlier result as `hash` to continue it.
constexpr uint32_t Fnv1a32(std::string_view bytes, uint32_t hash = FnvBasis32) {
  for (const char byte : bytes) hash = (hash ^ static_cast<uint8_t>(byte)) * FnvPrime32;
  return hash;
}

constexpr uint64_t Fnv1a64(std::string_view bytes, uint64_t hash = FnvBasis64) {
  for (const char byte : bytes) hash = (hash ^ static_cast<uint8_t>(byte)) * FnvPrime64;
  return hash;
}

}  // namespace kiv
