/*
 * Maps connector type names to connection factories, and forwards a generic connection's work to
 * the proxy that such a factory makes. The proxy is created on first need and gets the connector's
 * settings again before each session is opened, so changed settings reach new sessions.
 */
#include <kiv/db/connector.h>

#include <mutex>

#include <kiv/core/stringmap.h>
#include <kiv/core/text.h>
#include <kiv/db/backend.h>

namespace kiv {
namespace {

struct TRegistry {
  std::mutex Lock;
  TTextMap<TDbConnectionFactory> Factories;
};

TRegistry& Registry() {
  // Built on first use, so registrations that run during static initialisation find it ready.
  static TRegistry registry;
  return registry;
}

TDbConnectionFactory FindFactory(std::string_view type) {
  type = Trim(type);
  // Cuts a trailing version: "Engine 9.6" becomes "Engine". The full name is tried first, since
  // "SQLite3" itself ends in a digit and would be cut to "SQLite".
  const std::string_view withoutVersion = type.substr(0, type.find_last_not_of("0123456789. ") + 1);
  const std::lock_guard guard(Registry().Lock);
  for (const std::string_view name : {type, withoutVersion}) {
    if (const auto* factory = FindValue(Registry().Factories, name)) return *factory;
  }
  return nullptr;
}

}  // namespace

void RegisterDbConnector(std::string_view type, TDbConnectionFactory factory) {
  const std::lock_guard guard(Registry().Lock);
  Registry().Factories[std::string(type)] = std::move(factory);
}

void TDbConnector::SetConnectorType(std::string_view type) {
  if (type == FConnectorType) return;
  Close();
  FProxy.reset();
  FConnectorType = type;
}

TDbConnection& TDbConnector::NeedProxy() const {
  if (FProxy == nullptr) {
    const TDbConnectionFactory factory = FindFactory(FConnectorType);
    if (!factory) {
      throw EDatabaseError(
          Concat("Unknown connector type \"", FConnectorType, "\": include its engine's header"));
    }
    FProxy = factory();
  }
  return *FProxy;
}

const TDbConnection& TDbConnector::ConfiguredProxy() const {
  TDbConnection& proxy = NeedProxy();
  static_cast<TDbSettings&>(proxy) = *this;
  return proxy;
}

bool TDbConnector::IsInMemory() const {
  // An unknown type answers false here, where NeedProxy would raise.
  return (FProxy != nullptr || FindFactory(FConnectorType)) && ConfiguredProxy().IsInMemory();
}

const TDbTraits& TDbConnector::Traits() const { return NeedProxy().Traits(); }
std::unique_ptr<IDbSession> TDbConnector::OpenSession() const { return ConfiguredProxy().OpenSession(); }

}  // namespace kiv
