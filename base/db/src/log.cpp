/*
 * Holds the process-wide log hook, which can be swapped atomically while other threads read it,
 * and names the event types.
 */
#include <kiv/db/log.h>

#include <atomic>

namespace kiv {
namespace {

constinit std::atomic<TDbLogHook> Hook = nullptr;

}  // namespace

std::string_view DbEventName(TDbEventType event) {
  static constexpr std::string_view Names[] = {"detConnect", "detDisconnect", "detStart",
                                               "detCommit",  "detRollback",   "detExecute"};
  // The event's value is the index, so the array must keep the enum's order.
  return Names[event];
}

TDbLogHook GlobalDbLogHook() { return Hook.load(); }
TDbLogHook SetGlobalDbLogHook(TDbLogHook hook) { return Hook.exchange(hook); }

}  // namespace kiv
