#pragma once

#include <kiv/core/errors.h>
#include <kiv/core/format.h>

namespace kiv {

inline void CheckIndex(size_t index, size_t count) {
  if (index >= count) throw ERangeError(Format("There is no index %u in a list of %u", index, count));
}

}  // namespace kiv
