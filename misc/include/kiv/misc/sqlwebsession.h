// Web sessions in SQL tables, which several server processes can share. Including this header makes
// TDBSessionFactory the default class of session factory.

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/datetime.h>
#include <kiv/db/query.h>
#include <kiv/misc/websession.h>

namespace kiv {

inline constexpr const char* SErrSessionTerminated = "No web session active: Session was terminated";
inline constexpr const char* SErrNoSession = "No web session active: Session was not started";
inline constexpr const char* SErrNoConnection = "No database connection set for database session factory";
inline constexpr const char* SErrConcurrentWrite =
    "Could not write session %s after %d attempts: concurrent updates";

enum TDBSessionStorageType : uint8_t {
  stKeyValue,  // A row of the values table for each variable.
  stJSONBlob,  // All variables in the data column, as a JSON object. It holds only UTF-8.
  stIniBlob,   // The same as INI text. It holds no line breaks, nor names with "=" or a leading "[" or ";".
};

enum TDBSessionDialect : uint8_t {
  sdUnknown,
  sdPostgreSQL,
  sdSQLite,
  sdFirebird,
  sdMSSQL,
  sdMySQL,
  sdOracle
};
enum TDBSessionColumn : uint8_t { scSessionID, scExpires, scData, scVersion, scKey, scValue };
enum TDBSessionDBObject : uint8_t { soSessionPK, soExpiresIndex, soValuesUniqueIndex, soValuesFK };

using TSessionVariables = std::map<std::string, std::string, std::less<>>;

class TSqlWebSession;

// All its work on the database is done under one lock, so nobody else may use its connection meanwhile.
// Database errors pass through, after a transaction that the factory started has been rolled back.
class TDBSessionFactory : public TSessionFactory {
 public:
  using TSessionFactory::TSessionFactory;

  TDBSessionStorageType StorageType = stKeyValue;

  // These go into the SQL text as they are: never take them from a request.
  std::string SessionsTable = "KivWebSessions";
  std::string ValuesTable = "KivWebSessionValues";
  std::string SessionIDColumn = "SessionID";
  std::string ExpiresColumn = "Expires";
  std::string DataColumn = "SessionData";
  std::string VarNameColumn = "VarName";
  std::string VarValueColumn = "VarValue";

  // With a blob, this column shows that another process wrote in between; the changes are then merged, up to
  // WriteAttempts times. If it is empty, the last writer wins.
  std::string VersionColumn = "SessionVersion";
  int WriteAttempts = 5;

  // Both are borrowed, and forgotten when they are destroyed.
  TDbConnection* Connection() const { return FConnection.Get(); }
  void SetConnection(TDbConnection* connection) { FConnection.Reset(connection); }
  TDbTransaction* Transaction() const { return FTransaction.Get(); }
  void SetTransaction(TDbTransaction* transaction) { FTransaction.Reset(transaction); }

  // The transaction that was set, or else the factory's own. Work in one that is already active is left
  // uncommitted.
  TDbTransaction& GetTransaction();

  bool UseVersion() const { return StorageType != stKeyValue && !VersionColumn.empty(); }

  // When a session that is written now will expire, in local time.
  TDateTime Expiry(const TSqlWebSession& session) const;

  virtual TDBSessionDialect GetDialect() const;
  virtual std::string GetColumnType(TDBSessionColumn column) const;
  virtual std::string GetDBObjectName(TDBSessionDBObject object) const;

  // The statements that create the tables and indexes for the present settings, and running them.
  virtual std::vector<std::string> GetCreateTablesSQL() const;
  virtual void CreateTables();

 protected:
  struct TStoredSession {
    TSessionVariables Variables;
    TDateTime Expires;
    std::string Version;
  };
  using TTextParams = std::initializer_list<std::pair<std::string_view, std::string_view>>;

  std::unique_ptr<TCustomSession> DoCreateSession(const TKivHTTPRequest& request) override;
  void DoDoneSession(std::unique_ptr<TCustomSession> session) override;
  void DoCleanupSessions() override;

  // A unit of work holds the lock and an active transaction. RunWork brackets `work` with the other two.
  virtual void StartWork();
  virtual void EndWork(bool commit);
  void RunWork(const std::function<void()>& work);

  // The rest is called inside a unit of work.
  virtual TDbQuery CreateQuery(std::string_view sql);
  virtual void ExecSQL(std::string_view sql, TTextParams params = {});
  virtual std::string NewVersion();

  virtual std::optional<TStoredSession> LoadSession(std::string_view id);

  // Replaces the session's variables by the stored ones, except those that it has set or removed since it
  // last wrote.
  virtual void MergeData(TSqlWebSession& session, TSessionVariables stored);

  // Writes the session's row. False if that has been deleted meanwhile.
  virtual bool StoreSession(TSqlWebSession& session, bool isNew);
  virtual void StoreValues(TSqlWebSession& session);

  virtual void DeleteSession(std::string_view id);
  virtual void RenameSession(std::string_view oldId, std::string_view newId);

  // DataToString raises EWebSessionError for a variable that would not read back.
  virtual std::string DataToString(const TSessionVariables& variables) const;
  virtual TSessionVariables StringToData(std::string_view text) const;

 private:
  friend class TSqlWebSession;

  TDbConnection& NeedConnection() const;
  // Raises EWebSessionError unless the tables can hold the variable as it is.
  void CheckVariable(std::string_view name, std::string_view value) const;
  std::string RowColumns() const;
  std::string InsertRowSQL(std::string_view versionParam) const;
  std::string UpdateRowSQL(const TSqlWebSession& session, bool withData) const;
  std::string WhereId() const;
  TDbQuery SelectRow(std::string_view id);
  bool TryWriteRow(TSqlWebSession& session, bool isNew, bool withData);

  TComponentLink<TDbConnection> FConnection;
  TComponentLink<TDbTransaction> FTransaction;
  TDbTransaction FOwnTransaction;
  std::recursive_mutex FLock;
  std::vector<bool> FStartedTransaction;  // For each open unit of work, whether it did.
};

class TSqlWebSession : public TCustomSession {
 public:
  explicit TSqlWebSession(TDBSessionFactory& factory);

  // Writes what is pending, but cannot report a failure; see TSessionFactory::DoneSession.
  ~TSqlWebSession() override;

  bool DeferFlush;

  // Whether Terminate was called, or a write found that someone else has deleted the session.
  bool Terminated() const { return FTerminated; }

  void InitSession(const TKivHTTPRequest& request, const TEvent& onNew = {},
                   const TEvent& onExpired = {}) override;
  void InitResponse(TKivHTTPResponse& response) override;
  void UpdateResponse(TKivHTTPResponse& response) override;
  std::string GetSessionID() override;
  std::string GetSessionVariable(std::string_view name) const override;
  void SetSessionVariable(std::string_view name, std::string_view value) override;
  bool SessionVariableExists(std::string_view name) const override;
  void RemoveVariable(std::string_view name) override;
  void RegenerateSessionID(TKivHTTPResponse& response) override;
  void Terminate() override;
  void Flush() override;

 private:
  friend class TDBSessionFactory;

  void CheckSession() const;
  bool TryResume(std::string_view id);
  void MarkChanged(std::string_view name, bool removed);
  bool DataChanged() const { return !FChangedNames.empty() || !FRemovedNames.empty(); }
  void ClearChanges();
  void FreeData();

  TDBSessionFactory& FFactory;
  std::string FID;
  std::optional<TSessionVariables> FData;  // While the session is in use.
  std::string FVersion;
  std::set<std::string> FChangedNames;  // Since the last write; no name is in both.
  std::set<std::string> FRemovedNames;
  int FStoredTimeout = 0;
  bool FIsNew = false;    // It has no row yet.
  bool FTouched = false;  // Its row needs a later expiry.
  bool FTerminated = false;
};

// Makes the factory's sessions, if another class than TSqlWebSession is wanted.
using TSqlWebSessionClass = std::unique_ptr<TSqlWebSession> (*)(TDBSessionFactory& factory);
inline TSqlWebSessionClass SqlWebSessionClass = nullptr;

bool RegisterDBSessionFactory();
inline const bool DBSessionFactoryRegistered = RegisterDBSessionFactory();

}  // namespace kiv
