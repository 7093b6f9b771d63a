// Fibers on ucontext, with the hooks that let the sanitizers follow the switches between stacks.
//
// The exceptions that a thread handles are kept by the C++ runtime for the thread (the Itanium C++ ABI's
// __cxa_get_globals): the stack of caught ones, which catch blocks, rethrow and current_exception use, and
// the count of those in flight. Each switch swaps them with the fiber's own, so that a fiber that waits in a
// catch block finds them as it left them, and the others do not see them.

#include "http2/fiber.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define KIV_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIV_FIBER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define KIV_FIBER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KIV_FIBER_TSAN 1
#endif
#endif

#if defined(KIV_FIBER_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif
#if defined(KIV_FIBER_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

namespace kiv {
namespace {

// The start of the runtime's record, as the ABI lays it out.
struct TExceptionGlobals {
  void* CaughtExceptions;
  unsigned UncaughtExceptions;
};

size_t PageSize() {
  static const auto size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

}  // namespace

TFiber::TFiber(std::function<void()> body, size_t stackSize) : FBody(std::move(body)) {
  const size_t page = PageSize();
  FMappingSize = (stackSize + page - 1) / page * page + page;
  FMapping =
      mmap(nullptr, FMappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (FMapping == MAP_FAILED) throw std::bad_alloc();
  mprotect(FMapping, page, PROT_NONE);  // The stack grows down, towards it.

  getcontext(&FContext);
  FContext.uc_stack.ss_sp = static_cast<char*>(FMapping) + page;
  FContext.uc_stack.ss_size = FMappingSize - page;
  FContext.uc_link = nullptr;
  const auto self = reinterpret_cast<uintptr_t>(this);
  makecontext(&FContext, reinterpret_cast<void (*)()>(&TFiber::Enter), 2, static_cast<unsigned>(self >> 32),
              static_cast<unsigned>(self & 0xFFFFFFFF));
#if defined(KIV_FIBER_TSAN)
  FSanitizerFiber = __tsan_create_fiber(0);
#endif
}

TFiber::~TFiber() {
#if defined(KIV_FIBER_TSAN)
  __tsan_destroy_fiber(FSanitizerFiber);
#endif
  munmap(FMapping, FMappingSize);
}

void TFiber::Enter(unsigned high, unsigned low) {
  auto* fiber = reinterpret_cast<TFiber*>((static_cast<uintptr_t>(high) << 32) | low);
#if defined(KIV_FIBER_ASAN)
  __sanitizer_finish_switch_fiber(nullptr, &fiber->FCallerStack, &fiber->FCallerStackSize);
#endif
  try {
    fiber->FBody();
  } catch (...) {
    std::abort();  // The body was told to catch all.
  }
  fiber->FFinished = true;
  fiber->SwitchTo(fiber->FContext, fiber->FCaller, true);
}

void TFiber::Resume() {
#if defined(KIV_FIBER_ASAN)
  void* fakeStack = nullptr;
  __sanitizer_start_switch_fiber(&fakeStack, FContext.uc_stack.ss_sp, FContext.uc_stack.ss_size);
#endif
#if defined(KIV_FIBER_TSAN)
  FSanitizerCaller = __tsan_get_current_fiber();
  __tsan_switch_to_fiber(FSanitizerFiber, 0);
#endif
  SwapExceptions();
  swapcontext(&FCaller, &FContext);
#if defined(KIV_FIBER_ASAN)
  __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#endif
}

void TFiber::Suspend() { SwitchTo(FContext, FCaller, false); }

void TFiber::SwitchTo(ucontext_t& from, ucontext_t& to, bool leaving) {
#if defined(KIV_FIBER_ASAN)
  __sanitizer_start_switch_fiber(leaving ? nullptr : &FSanitizerFakeStack, FCallerStack, FCallerStackSize);
#endif
#if defined(KIV_FIBER_TSAN)
  __tsan_switch_to_fiber(FSanitizerCaller, 0);
#endif
  SwapExceptions();
  swapcontext(&from, &to);
#if defined(KIV_FIBER_ASAN)
  __sanitizer_finish_switch_fiber(FSanitizerFakeStack, &FCallerStack, &FCallerStackSize);
#endif
  static_cast<void>(leaving);
}

void TFiber::SwapExceptions() {
  auto* globals = reinterpret_cast<TExceptionGlobals*>(abi::__cxa_get_globals());
  std::swap(globals->CaughtExceptions, FCaughtExceptions);
  std::swap(globals->UncaughtExceptions, FUncaughtExceptions);
}

}  // namespace kiv
