// Connections and their transactions.
//
// A connection, with its transactions and queries, is for one thread at a time. They may be destroyed in any
// order: what is left raises EDatabaseError when it is used.

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/component.h>
#include <kiv/core/stringlist.h>
#include <kiv/db/errors.h>

namespace kiv {

class IDbSession;
class TDbTransaction;
class TPooledSession;
class TSessionPool;
struct TDbTraits;

// Changes take effect when the connection is next opened.
struct TDbSettings {
  std::string HostName;
  std::string DatabaseName;
  std::string UserName;
  std::string Password;
  std::string CharSet;  // Empty means UTF-8.
  std::string Role;

  // Lines "name=value": "Port", "LockTimeout" in milliseconds, and what each engine's header adds.
  TStringList Params;
};

// The base of the engines' connections: see <kiv/db/sqlite.h> and its neighbours, or <kiv/db/connector.h> to
// choose the engine by name. <kiv/db/backend.h> says how to add one.
class TDbConnection : public TComponent, public TDbSettings {
 public:
  explicit TDbConnection(TComponent* owner = nullptr);
  ~TDbConnection() override;

  // Open does nothing to an open connection, and whatever needs the database calls it. Close rolls back the
  // transactions that are active.
  void Open();
  void Close();
  bool Connected() const;

  // The transaction in which a query runs unless it names another; may be null. It is borrowed.
  // SetTransaction attaches it to this connection if it is not.
  TDbTransaction* Transaction() const { return FTransaction; }
  void SetTransaction(TDbTransaction* transaction);

  // Runs a statement without parameters, as TDbQuery does, and returns the number of rows that it affected.
  int64_t ExecuteDirect(std::string_view sql);

  // The user's tables in the current schema. This is a query: it starts an inactive transaction.
  std::vector<std::string> GetTableNames();

  // "PostgreSQL", and the version in the server's own words.
  std::string ServerType() const;
  std::string ServerVersion();

  // Whether closing would lose the database.
  virtual bool IsInMemory() const { return false; }

 protected:
  virtual const TDbTraits& Traits() const = 0;

  // Connects once more. The session must not refer to this object.
  virtual std::unique_ptr<IDbSession> OpenSession() const = 0;

 private:
  friend class TDbConnector;
  friend class TDbQuery;
  friend class TDbTransaction;
  friend class TSessionPool;

  std::unique_ptr<TSessionPool> FPool;
  std::vector<TDbTransaction*> FAttached;
  TDbTransaction* FTransaction = nullptr;
  std::shared_ptr<TDbConnection> FSelf;  // Owns nothing; queries watch it.
};

// A transaction that can be started again after it has ended. Destroying an active one rolls it back.
//
// PostgreSQL and Firebird allow several active transactions on one connection; the others refuse a second.
class TDbTransaction : public TComponent {
 public:
  explicit TDbTransaction(TComponent* owner = nullptr);
  explicit TDbTransaction(TDbConnection& database, TComponent* owner = nullptr);
  ~TDbTransaction() override;

  // On SQLite, dropping a table first deletes its rows, and that cascades. With this set when it starts, the
  // transaction runs with SQLite's foreign keys switched off. Other engines ignore it.
  bool DropsTables = false;

  // Attaching it to a connection that has no current transaction makes it the current one. Raises
  // EDatabaseError while it is active.
  TDbConnection* DataBase() const { return FDataBase; }
  void SetDataBase(TDbConnection* database);

  bool Active() const { return FSession != nullptr; }

  // Raises EDatabaseError if it is active already.
  void StartTransaction();

  // These do nothing to an inactive transaction, and leave it active if they raise. Commit raises if the
  // engine has given the transaction up after an error.
  void Commit();
  void Rollback();

  // Makes it inactive without a word to the server. What it did is never committed.
  void MarkClosed();

 private:
  friend class TDbConnection;
  friend class TDbQuery;

  void Detach();

  TDbConnection* FDataBase = nullptr;
  TPooledSession* FSession = nullptr;
  std::shared_ptr<TDbTransaction> FSelf;  // Owns nothing; queries watch it.
};

}  // namespace kiv
