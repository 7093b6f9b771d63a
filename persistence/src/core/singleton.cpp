#include <ledra/singleton.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace ledra {
namespace {

struct TRelease {
  TShutdownStage Stage;
  void (*Run)();
};

// Sorted so that the next to run is the last. Like the lock, it outlives every static.
std::vector<TRelease>& Releases() {
  static auto* const releases = new std::vector<TRelease>;
  return *releases;
}

// One at a time, since a destructor may bring another instance into being.
void Shutdown() {
  const std::lock_guard lock(LedraSingletonLock());
  while (!Releases().empty()) {
    const TRelease next = Releases().back();
    Releases().pop_back();
    next.Run();
  }
}

}  // namespace

std::recursive_mutex& LedraSingletonLock() {
  static auto* const lock = new std::recursive_mutex;
  return *lock;
}

void LedraAtShutdown(TShutdownStage stage, void (*release)()) {
  const std::lock_guard lock(LedraSingletonLock());
  [[maybe_unused]] static const int registered = std::atexit(Shutdown);
  std::vector<TRelease>& releases = Releases();
  if (std::ranges::count(releases, release, &TRelease::Run) != 0) return;
  releases.insert(std::ranges::upper_bound(releases, stage, std::greater(), &TRelease::Stage),
                  {stage, release});
}

}  // namespace ledra
