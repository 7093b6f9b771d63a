// Byte buffers, and integers stored in them in either byte order.

#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kiv {

using TBytes = std::vector<uint8_t>;
using TByteSpan = std::span<const uint8_t>;

// The same memory seen as the other type. Nothing is copied.
inline TByteSpan AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline std::string_view AsText(TByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline TBytes ToBytes(TByteSpan bytes) { return {bytes.begin(), bytes.end()}; }
inline TBytes ToBytes(std::string_view text) { return ToBytes(AsBytes(text)); }

inline void Append(TBytes& buffer, TByteSpan bytes) {
  buffer.insert(buffer.end(), bytes.begin(), bytes.end());
}

// Reads a little-endian or big-endian integer at any alignment. The caller has checked that it is there.
// Written as one expression, which compilers turn into a single load.
template <std::integral T>
constexpr T LoadLE(const uint8_t* bytes) {
  return [bytes]<size_t... I>(std::index_sequence<I...>) {
    return static_cast<T>(((std::make_unsigned_t<T>{bytes[I]} << 8 * I) | ...));
  }
  (std::make_index_sequence<sizeof(T)>());
}

template <std::integral T>
constexpr T LoadBE(const uint8_t* bytes) {
  return [bytes]<size_t... I>(std::index_sequence<I...>) {
    return static_cast<T>(((std::make_unsigned_t<T>{bytes[I]} << 8 * (sizeof(T) - 1 - I)) | ...));
  }
  (std::make_index_sequence<sizeof(T)>());
}

// Writes an integer of the named width: StoreLE<uint16_t>(bytes, size).
template <std::integral T>
constexpr void StoreLE(uint8_t* bytes, std::type_identity_t<T> value) {
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(value >> 8 * i);
}

template <std::integral T>
constexpr void StoreBE(uint8_t* bytes, std::type_identity_t<T> value) {
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(value >> 8 * (sizeof(T) - 1 - i));
}

template <std::integral T>
void AppendLE(TBytes& buffer, std::type_identity_t<T> value) {
  for (size_t i = 0; i < sizeof(T); ++i) buffer.push_back(static_cast<uint8_t>(value >> 8 * i));
}

template <std::integral T>
void AppendBE(TBytes& buffer, std::type_identity_t<T> value) {
  for (size_t i = sizeof(T); i-- > 0;) buffer.push_back(static_cast<uint8_t>(value >> 8 * i));
}

}  // namespace kiv
