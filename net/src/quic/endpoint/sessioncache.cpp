/*
 * Keeps the latest ticket for each key in memory, and lets OnStore and OnLoad add a store of the
 * application's own.
 */
#include <kivquic/sessioncache.h>

namespace kivquic {

void TQuicSessionCache::Store(const std::string& key, TBytes ticket) {
  {
    const std::lock_guard lock(FMutex);
    FTickets[key] = ticket;
  }
  // FMutex is free again here, so the event may call the cache.
  if (OnStore) OnStore(*this, key, ticket);
}

TBytes TQuicSessionCache::Load(const std::string& key) {
  {
    const std::lock_guard lock(FMutex);
    if (const TBytes* stored = kiv::FindValue(FTickets, key)) return *stored;
  }
  TBytes ticket;
  if (OnLoad) OnLoad(*this, key, ticket);
  return ticket;
}

}  // namespace kivquic
