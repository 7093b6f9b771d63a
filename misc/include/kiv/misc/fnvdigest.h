// The Fowler-Noll-Vo hashes FNV-1 and FNV-1a, of 32 and 64 bits. They are quick and the same everywhere, but
// do not resist an attacker.
//
// Each function continues from `hash`: the offset basis starts a new one, and an earlier result goes on with
// it, so data can be fed in pieces. A length of 0 or less returns `hash`.

#pragma once

#include <cstdint>

#include <kiv/core/bytes.h>
#include <kiv/core/hash.h>

namespace kiv {

uint32_t FNV1_32(TByteSpan bytes, uint32_t hash = FnvBasis32);
uint32_t FNV1_32a(TByteSpan bytes, uint32_t hash = FnvBasis32);
uint64_t FNV1_64(TByteSpan bytes, uint64_t hash = FnvBasis64);
uint64_t FNV1_64a(TByteSpan bytes, uint64_t hash = FnvBasis64);

// The same over any memory.
uint32_t FNV1_32(const void* buffer, int64_t length, uint32_t hash = FnvBasis32);
uint32_t FNV1_32a(const void* buffer, int64_t length, uint32_t hash = FnvBasis32);
uint64_t FNV1_64(const void* buffer, int64_t length, uint64_t hash = FnvBasis64);
uint64_t FNV1_64a(const void* buffer, int64_t length, uint64_t hash = FnvBasis64);

}  // namespace kiv
