// How a manager finds the connection for a class.

#pragma once

#include <memory>

#include <ledra/connections.h>

namespace ledra {

class TOPConnection : public TReflect<TOPConnection, TStoredConnectionDef> {
 public:
  static void Describe(TType<TOPConnection>& t);

  // Setting it takes the mark from the others in its list.
  bool IsDefault() const { return FIsDefault; }
  void SetIsDefault(bool isDefault);

  void Assign(const TPersistent& source) override;

 private:
  bool FIsDefault = false;
};

class TOPConnectionList : public TStoredConnectionList {
 public:
  std::unique_ptr<TCollectionItem> CreateItem() const override { return std::make_unique<TOPConnection>(); }

  TOPConnection& Add() { return static_cast<TOPConnection&>(TStoredConnectionList::Add()); }
  TOPConnection& GetConnection(size_t index) const { return static_cast<TOPConnection&>(GetConn(index)); }
  void SetConnection(size_t index, const TOPConnection& settings) { SetConn(index, settings); }
};

class IOPConnectionResolver {
 public:
  // Null leaves the choice to the default connection. `type` is null where that is what is asked for.
  virtual TDbConnection* ResolveConnection(TClass type) = 0;

 protected:
  ~IOPConnectionResolver() = default;
};

}  // namespace ledra
