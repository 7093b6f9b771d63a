#pragma once

#include <ucontext.h>

#include <cstddef>
#include <functional>

namespace kiv {

// A function that runs on a stack of its own, and that can give its thread back and be resumed where it
// left off. Its stack is mapped but not touched beforehand, so that it takes memory only as deep as it has
// reached; a guard page below it ends the process rather than let an overflow write elsewhere.
//
// A fiber is resumed only by the thread that created it. What the thread knows of the exceptions that it is
// handling is kept for each fiber apart, so that a fiber may give its thread back in a catch block.
class TFiber {
 public:
  TFiber(std::function<void()> body, size_t stackSize);
  TFiber(const TFiber&) = delete;
  TFiber& operator=(const TFiber&) = delete;
  ~TFiber();

  // Runs the fiber until it suspends or its body returns. An exception that leaves the body ends the process,
  // so the body catches what it can.
  void Resume();

  // For the fiber's body: gives the thread back to the one that resumed it.
  void Suspend();

  bool Finished() const { return FFinished; }

 private:
  static void Enter(unsigned high, unsigned low);
  void SwitchTo(ucontext_t& from, ucontext_t& to, bool leaving);
  void SwapExceptions();

  std::function<void()> FBody;
  void* FMapping = nullptr;
  size_t FMappingSize = 0;
  ucontext_t FContext{};
  ucontext_t FCaller{};
  bool FFinished = false;
  // While the fiber runs, those of the one that resumed it; else its own.
  void* FCaughtExceptions = nullptr;
  unsigned FUncaughtExceptions = 0;
  void* FSanitizerFiber = nullptr;     // The thread sanitizer's record of it.
  void* FSanitizerCaller = nullptr;    // And of the thread that resumed it.
  const void* FCallerStack = nullptr;  // For the address sanitizer.
  size_t FCallerStackSize = 0;
  void* FSanitizerFakeStack = nullptr;
};

}  // namespace kiv
