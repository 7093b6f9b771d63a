#include "manager/dblog.h"

#include <vector>

#include <kiv/db/connection.h>
#include <kiv/db/log.h>
#include <ledra/logging.h>

namespace ledra {
namespace {

struct TDispatcher {
  std::vector<const TOPBaseComponent*> Listeners;
  TDbLogHook Previous = nullptr;
};

// Never destroyed, since the shared manager unhooks itself while the program exits.
TDispatcher& Dispatcher() {
  static auto* const dispatcher = new TDispatcher;
  return *dispatcher;
}

std::string NameOf(const TDbConnection* connection) {
  if (connection == nullptr) return "(nil)";
  return connection->Name.empty() ? connection->ClassName() : connection->Name;
}

void Dispatch(const TDbConnection* connection, TDbEventType event, std::string_view message) {
  const std::vector<const TOPBaseComponent*>& listeners = Dispatcher().Listeners;
  // By position, since a log handler may unhook its manager.
  for (size_t i = 0; i < listeners.size(); ++i) {
    listeners[i]->Logger().Log(listeners[i], lkSQL, "[DB] (%s) (%s): %s", NameOf(connection),
                               DbEventName(event), message);
  }
}

}  // namespace

void HookDBLog(const TOPBaseComponent& listener) {
  TDispatcher& dispatcher = Dispatcher();
  dispatcher.Listeners.push_back(&listener);
  if (dispatcher.Listeners.size() == 1) dispatcher.Previous = SetGlobalDbLogHook(Dispatch);
}

void UnhookDBLog(const TOPBaseComponent& listener) {
  TDispatcher& dispatcher = Dispatcher();
  std::erase(dispatcher.Listeners, &listener);
  if (dispatcher.Listeners.empty() && GlobalDbLogHook() == Dispatch) SetGlobalDbLogHook(dispatcher.Previous);
}

}  // namespace ledra
