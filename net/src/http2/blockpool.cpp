/*
 * Serves nghttp2's memory callbacks from free lists, one for each multiple of 16 bytes up to 256.
 * A header before each block records its class, so that a released block finds its way back to its
 * list, where the next request of that class takes it. Empty and larger requests go to malloc and
 * free.
 */
#include "http2/blockpool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace kiv {
namespace {

TBlockPool& PoolOf(void* user) { return *static_cast<TBlockPool*>(user); }

}  // namespace

TBlockPool::TBlockPool()
    : FMemory{this, [](size_t size, void* user) { return PoolOf(user).Allocate(size); },
              [](void* block, void* user) { PoolOf(user).Release(block); },
              [](size_t count, size_t size, void* user) -> void* {
                if (size != 0 && count > SIZE_MAX / size) return nullptr;
                void* block = PoolOf(user).Allocate(count * size);
                // A reused block still holds old contents and a list link.
                if (block) std::memset(block, 0, count * size);
                return block;
              },
              [](void* block, size_t size, void* user) { return PoolOf(user).Reallocate(block, size); }} {}

// Frees only what is on the lists, so the coder must have given back its blocks before.
TBlockPool::~TBlockPool() {
  for (THeader* next : FFree) {
    while (next) std::free(std::exchange(next, *reinterpret_cast<THeader**>(next + 1)));
  }
}

void* TBlockPool::Allocate(size_t size) {
  // Rounds up: 17 bytes give class 2, and 257 give 17, which is not pooled. A size so large that
  // the sum wraps gives 0, and is refused by the check below.
  const size_t sizeClass = (size + Granule - 1) / Granule;
  if (sizeClass == 0 || sizeClass > Classes) {
    if (size > SIZE_MAX - sizeof(THeader)) return nullptr;
    auto* header = static_cast<THeader*>(std::malloc(sizeof(THeader) + size));
    if (!header) return nullptr;
    *header = {0, size};
    return header + 1;
  }
  THeader*& free = FFree[sizeClass - 1];
  THeader* header = free;
  if (header) {
    free = *reinterpret_cast<THeader**>(header + 1);
  } else {
    header = static_cast<THeader*>(std::malloc(sizeof(THeader) + sizeClass * Granule));
    if (!header) return nullptr;
  }
  *header = {sizeClass, size};
  return header + 1;
}

void TBlockPool::Release(void* block) {
  if (!block) return;
  THeader* header = static_cast<THeader*>(block) - 1;
  if (header->Class == 0) return std::free(header);
  THeader*& free = FFree[header->Class - 1];
  *reinterpret_cast<THeader**>(block) = free;
  free = header;
}

void* TBlockPool::Reallocate(void* block, size_t size) {
  if (!block) return Allocate(size);
  const THeader* header = static_cast<THeader*>(block) - 1;
  // A block has its class's full room, so one of 20 bytes can grow to 32 in place.
  if (header->Class != 0 && size <= header->Class * Granule && size > 0) {
    static_cast<THeader*>(block)[-1].Size = size;
    return block;
  }
  void* moved = Allocate(size);
  if (!moved) return nullptr;
  std::memcpy(moved, block, std::min(size, header->Size));
  Release(block);
  return moved;
}

}  // namespace kiv
