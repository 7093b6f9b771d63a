/*
 * Runs SQL on a Firebird server through its client library. A session attaches with a block of
 * tagged settings and keeps the database and transaction handles in one TLink; its statements
 * refer to that link, so the session has to outlive them. A statement is prepared and described
 * once, in its constructor, within the transaction that Begin started. Each run then stores the
 * parameters in the input row, executes, and passes the answer through the output row to the
 * result.
 */
#include <kiv/db/firebird.h>

#include <optional>

#include <kiv/core/scopeexit.h>
#include <kiv/core/text.h>
#include <kiv/db/backend.h>
#include <kiv/db/connector.h>

#include "backends/firebird_row.h"

namespace kiv {
namespace {

using firebird::TLink;
using firebird::TRow;
using firebird::TStatus;

// Fetching past the last row gives this status, which is not an error and so must not reach Check.
constexpr ISC_STATUS NoMoreRows = 100;

// Requests are items of a tag, a one-byte length and a value; in answers the length has two bytes.
void AddItem(std::string& block, char tag, std::string_view value) {
  // A longer value would wrap in its length byte: 300 would be sent as 44, and the rest be read as
  // further items.
  if (value.size() > UINT8_MAX) throw EDatabaseError("A setting of the Firebird connection is too long");
  if (!value.empty()) block.append({tag, static_cast<char>(value.size())}).append(value);
}

// Steps from item to item, three bytes of header and then the value. A length beyond the end of
// the answer is cut to what is there, and a missing tag gives an empty view.
std::string_view FindItem(std::string_view answer, char tag) {
  while (answer.size() >= 3 && answer[0] != isc_info_end) {
    const std::string_view value = answer.substr(3, LoadLE<uint16_t>(AsBytes(answer).data() + 1));
    if (answer[0] == tag) return value;
    answer.remove_prefix(3 + value.size());
  }
  return {};
}

// Reads the little-endian numbers of the answers. An empty value counts as 0.
int64_t IntegerOf(std::string_view value) {
  return isc_portable_integer(AsBytes(value).data(), static_cast<short>(value.size()));
}

// A member of its own type, so that the statement is dropped even when the constructor of
// TFirebirdStatement raises after allocating it. Copies would drop it twice.
class TStatementHandle {
 public:
  TStatementHandle() = default;
  TStatementHandle(const TStatementHandle&) = delete;
  TStatementHandle& operator=(const TStatementHandle&) = delete;
  ~TStatementHandle() {
    if (Value != 0) isc_dsql_free_statement(TStatus(), &Value, DSQL_drop);
  }

  isc_stmt_handle Value = 0;
};

class TFirebirdStatement final : public IDbStatement {
 public:
  TFirebirdStatement(TLink& link, const std::string& sql) : FLink(link) {
    TStatus status;
    status.Check(isc_dsql_allocate_statement(status, &link.Database, Handle()));
    // A length of 0 tells the library that the text ends with a NUL.
    status.Check(
        isc_dsql_prepare(status, &link.Transaction, Handle(), 0, sql.c_str(), SQL_DIALECT_V6, nullptr));
    FKind = IntegerOf(Info(isc_info_sql_stmt_type));
    FInput.emplace(*Handle(), isc_dsql_describe_bind);
    FOutput.emplace(*Handle(), isc_dsql_describe);
  }

  void Run(std::span<TParam* const> params, TDbResult& result) override {
    CheckPlaceholderCount(FInput->Count(), params.size());
    for (size_t i = 0; i < params.size(); ++i) FInput->Set(i, *params[i], FLink);
    // The columns are named before execution, so a result without rows has them too.
    FOutput->PrepareToFetch(result);

    // What RETURNING or a procedure gives comes with the execution itself, as one row without a cursor.
    const bool hasCursor = FKind == isc_info_sql_stmt_select || FKind == isc_info_sql_stmt_select_for_upd;
    const bool hasSingleRow = !hasCursor && FOutput->Count() > 0;
    TStatus status;
    status.Check(isc_dsql_execute2(status, &FLink.Transaction, Handle(), SQLDA_VERSION1, FInput->Area(),
                                   hasSingleRow ? FOutput->Area() : nullptr));
    if (hasCursor) return FetchAll(result);
    if (hasSingleRow) FOutput->AddTo(result, FLink);
    const std::string counts = Info(isc_info_sql_records);
    // The answer is itself a list of items, one for each kind of change. A MERGE that inserts 2
    // rows and updates 3 gives 5.
    for (const char tag : {isc_info_req_insert_count, isc_info_req_update_count, isc_info_req_delete_count}) {
      result.RowsAffected += IntegerOf(FindItem(counts, tag));
    }
  }

 private:
  isc_stmt_handle* Handle() { return &FHandle.Value; }

  void FetchAll(TDbResult& result) {
    TStatus status;
    // Closes the cursor but keeps the prepared statement for the next run, also when a row raises.
    const TScopeExit close([&] { isc_dsql_free_statement(status, Handle(), DSQL_close); });
    for (ISC_STATUS outcome = 0;
         (outcome = isc_dsql_fetch(status, Handle(), SQLDA_VERSION1, FOutput->Area())) != NoMoreRows;) {
      status.Check(outcome);
      FOutput->AddTo(result, FLink);
    }
  }

  std::string Info(char tag) {
    TStatus status;
    char answer[128] = {};
    status.Check(isc_dsql_sql_info(status, Handle(), 1, &tag, sizeof answer, answer));
    // Copied, since the view points into the local buffer.
    return std::string(FindItem({answer, sizeof answer}, tag));
  }

  TLink& FLink;
  TStatementHandle FHandle;
  int64_t FKind = 0;
  std::optional<TRow> FInput;
  std::optional<TRow> FOutput;
};

// Host "db", port 3051 and database "/data/a.fdb" give "db/3051:/data/a.fdb". Without a host the
// port is not looked at.
std::string AddressOf(const TDbSettings& settings) {
  if (settings.HostName.empty()) return settings.DatabaseName;
  const int port = IntegerParam(settings, "Port", 0, UINT16_MAX);
  return Concat(settings.HostName, port == 0 ? "" : Concat("/", std::to_string(port)), ":",
                settings.DatabaseName);
}

std::string TransactionOptions(int lockTimeout) {
  std::string block = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version};
  if (lockTimeout == 0) return block += isc_tpb_nowait;
  TBytes seconds;
  // The server counts in seconds, so milliseconds are rounded up: 1 and 1000 give 1, and 1001
  // gives 2. A short wait thus never becomes 0.
  AppendLE<int32_t>(seconds, std::min<int>((lockTimeout - 1) / 1000 + 1, INT16_MAX));
  AddItem(block += isc_tpb_wait, isc_tpb_lock_timeout, AsText(seconds));
  return block;
}

class TFirebirdSession final : public IDbSession {
 public:
  // The options are built before attaching, so a bad LockTimeout raises while there is nothing to
  // detach.
  explicit TFirebirdSession(const TDbSettings& settings)
      : FTransactionOptions(TransactionOptions(IntegerParam(settings, "LockTimeout", DefaultLockTimeout))) {
    std::string block = {isc_dpb_version1};
    AddItem(block, isc_dpb_user_name, settings.UserName);
    AddItem(block, isc_dpb_password, settings.Password);
    AddItem(block, isc_dpb_sql_role_name, settings.Role);
    AddItem(block, isc_dpb_lc_ctype, settings.CharSet.empty() ? "UTF8" : settings.CharSet);
    TStatus status;
    status.Check(isc_attach_database(status, 0, AddressOf(settings).c_str(), &FLink.Database,
                                     static_cast<short>(block.size()), block.data()));
  }

  // Failures are ignored, as a destructor must not raise. The rollback comes first because the
  // engine refuses to detach while a transaction is open.
  ~TFirebirdSession() override {
    TStatus status;
    if (FLink.Transaction != 0) isc_rollback_transaction(status, &FLink.Transaction);
    isc_detach_database(status, &FLink.Database);
  }

  void Begin(TBeginOptions) override {
    TStatus status;
    status.Check(isc_start_transaction(status, &FLink.Transaction, 1, &FLink.Database,
                                       static_cast<int>(FTransactionOptions.size()),
                                       FTransactionOptions.data()));
  }

  // Success sets the handle to 0. After a failure it stays, so Rollback can still end the
  // transaction.
  void Commit() override {
    TStatus status;
    status.Check(isc_commit_transaction(status, &FLink.Transaction));
  }

  void Rollback() override {
    TStatus status;
    if (FLink.Transaction != 0) status.Check(isc_rollback_transaction(status, &FLink.Transaction));
  }

  std::unique_ptr<IDbStatement> Prepare(const std::string& sql) override {
    return std::make_unique<TFirebirdStatement>(FLink, sql);
  }

  // The item holds a count and that many texts, each after its length. The first is the engine's.
  std::string ServerVersion() override {
    const char tag = isc_info_firebird_version;
    char answer[1024] = {};
    TStatus status;
    status.Check(isc_database_info(status, &FLink.Database, 1, &tag, sizeof answer, answer));
    const std::string_view texts = FindItem({answer, sizeof answer}, tag);
    // Skips the count and takes as many bytes as the second byte says.
    return std::string(texts.size() < 2 ? "" : texts.substr(2, static_cast<uint8_t>(texts[1])));
  }

 private:
  std::string FTransactionOptions;
  TLink FLink;
};

}  // namespace

const TDbTraits& TDbFirebirdConnection::Traits() const {
  // The catalogue pads names with blanks, hence the TRIM. The conditions leave out system tables
  // and views.
  static constexpr TDbTraits Firebird{
      .ServerType = "Firebird",
      .Syntax = {.VariablesInDDL = true},
      .TableNamesSQL =
          "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
          "WHERE COALESCE(RDB$SYSTEM_FLAG,0)=0 AND RDB$VIEW_BLR IS NULL ORDER BY 1",
      .ParallelTransactions = true,
      .StatementsHoldLocks = true,
  };
  return Firebird;
}

std::unique_ptr<IDbSession> TDbFirebirdConnection::OpenSession() const {
  return std::make_unique<TFirebirdSession>(*this);
}

bool RegisterFirebirdConnector() {
  RegisterDbConnector("Firebird", [] { return std::make_unique<TDbFirebirdConnection>(); });
  return true;
}

}  // namespace kiv
