#pragma once

#include <cstdint>
#include <memory>

#include "vp8l/bitreader.h"
#include "vp8l/format.h"

namespace kiv::vp8l {

// Undoes a transform row by row, so that a row passes through all of them while it is in the cache.
class TTransform {
 public:
  // Reads the data of a transform. Colour indexing may narrow `width` for all that follows it.
  static std::unique_ptr<TTransform> Read(TBitReader& bits, TTransformKind kind, int& width, int height);

  virtual ~TTransform() = default;

  // Rows come in order. Each is changed in place, and has room for the full width.
  virtual void Undo(int y, uint32_t* row) = 0;
};

}  // namespace kiv::vp8l
