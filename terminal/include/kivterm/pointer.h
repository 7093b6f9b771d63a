#pragma once

#include <kivterm/base.h>

namespace kivterm {

class TTerminalPointingDeviceInput {
 public:
  virtual ~TTerminalPointingDeviceInput() = default;

  virtual bool IsEventAvailable() = 0;

  // Takes the event that is available.
  virtual TPointingDeviceEvent GetEvent() = 0;
};

}  // namespace kivterm
