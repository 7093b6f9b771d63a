#pragma once

#include <utility>

namespace kiv {

// Runs an action, which must not raise, when the scope is left by any way.
//
//   const TScopeExit restore([&] { FDepth = depth; });
template <class TAction>
class [[nodiscard]] TScopeExit {
 public:
  explicit TScopeExit(TAction action) : FAction(std::move(action)) {}
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;
  ~TScopeExit() {
    if (FArmed) FAction();
  }

  // The action will not run.
  void Dismiss() { FArmed = false; }

 private:
  TAction FAction;
  bool FArmed = true;
};

}  // namespace kiv
