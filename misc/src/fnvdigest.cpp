// For each byte, FNV-1 multiplies by a prime and then XORs the byte in; FNV-1a does the two the other way
// round.

#include <kiv/misc/fnvdigest.h>

namespace kiv {
namespace {

template <class TWord>
TWord Fnv1(TByteSpan bytes, TWord hash, TWord prime) {
  for (const uint8_t byte : bytes) hash = (hash * prime) ^ byte;
  return hash;
}

TByteSpan BytesAt(const void* buffer, int64_t length) {
  if (length <= 0) return {};
  return {static_cast<const uint8_t*>(buffer), static_cast<size_t>(length)};
}

}  // namespace

uint32_t FNV1_32(TByteSpan bytes, uint32_t hash) { return Fnv1(bytes, hash, FnvPrime32); }
uint32_t FNV1_32a(TByteSpan bytes, uint32_t hash) { return Fnv1a32(AsText(bytes), hash); }
uint64_t FNV1_64(TByteSpan bytes, uint64_t hash) { return Fnv1(bytes, hash, FnvPrime64); }
uint64_t FNV1_64a(TByteSpan bytes, uint64_t hash) { return Fnv1a64(AsText(bytes), hash); }

uint32_t FNV1_32(const void* buffer, int64_t length, uint32_t hash) {
  return FNV1_32(BytesAt(buffer, length), hash);
}

uint32_t FNV1_32a(const void* buffer, int64_t length, uint32_t hash) {
  return FNV1_32a(BytesAt(buffer, length), hash);
}

uint64_t FNV1_64(const void* buffer, int64_t length, uint64_t hash) {
  return FNV1_64(BytesAt(buffer, length), hash);
}

uint64_t FNV1_64a(const void* buffer, int64_t length, uint64_t hash) {
  return FNV1_64a(BytesAt(buffer, length), hash);
}

}  // namespace kiv
