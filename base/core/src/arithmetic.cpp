#include <kiv/core/arithmetic.h>

#include <kiv/core/errors.h>

namespace kiv {

void RaiseSizeOverflow() { throw ERangeError("A size is negative or does not fit in 64 bits"); }

}  // namespace kiv
