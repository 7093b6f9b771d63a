#pragma once

#include <functional>
#include <mutex>
#include <string>

#include <kiv/core/stringmap.h>
#include <kivquic/consts.h>

namespace kivquic {

// The latest session ticket for each server, with which clients resume sessions and send 0-RTT data. A
// client's key is "<ServerName>|<host>|<port>". Tickets are secrets. Threads and clients may share a cache.
class TQuicSessionCache {
 public:
  void Store(const std::string& key, TBytes ticket);

  // Empty if there is none.
  TBytes Load(const std::string& key);

  // For keeping tickets between runs: OnStore follows every Store, and OnLoad may fill in a ticket that the
  // cache lacks. Set them before the cache is used. They run outside the cache's lock but inside an
  // endpoint's, so they must not wait for that endpoint.
  using TQuicTicketEvent =
      std::function<void(TQuicSessionCache& sender, const std::string& key, TBytes& ticket)>;
  TQuicTicketEvent OnStore;
  TQuicTicketEvent OnLoad;

 private:
  std::mutex FMutex;
  kiv::TStringMap<TBytes> FTickets;
};

}  // namespace kivquic
