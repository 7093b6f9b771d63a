#pragma once

#include <nghttp2/nghttp2.h>

#include <array>
#include <cstddef>

namespace kiv {

// Memory for one of nghttp2's header coders, which takes a few small blocks for every field and gives them
// back soon after. Kept in lists by size, they cost much less than malloc and free; the lists never hold more
// than the coder once held at a time. For one thread.
class TBlockPool {
 public:
  TBlockPool();
  TBlockPool(const TBlockPool&) = delete;
  TBlockPool& operator=(const TBlockPool&) = delete;
  ~TBlockPool();

  // What to give nghttp2, which keeps the pointer.
  nghttp2_mem* Memory() { return &FMemory; }

 private:
  static constexpr size_t Granule = 16;
  static constexpr size_t Classes = 16;  // Blocks of up to 256 bytes are kept.

  // Before each block; its size keeps the block aligned as malloc's are.
  struct alignas(std::max_align_t) THeader {
    size_t Class;  // 0 for a block that goes back to free.
    size_t Size;   // What was asked for.
  };

  void* Allocate(size_t size);
  void Release(void* block);
  void* Reallocate(void* block, size_t size);

  nghttp2_mem FMemory;
  std::array<THeader*, Classes> FFree{};  // The first of each list; each links to the next in its payload.
};

}  // namespace kiv
