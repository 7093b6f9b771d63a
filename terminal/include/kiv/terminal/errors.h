#pragma once

#include <kiv/core/errors.h>

namespace kiv {

// The root of this package's errors.
class ETerminal : public EError {
 public:
  using EError::EError;
};

class ESixel : public ETerminal {
 public:
  using ETerminal::ETerminal;
};

}  // namespace kiv
