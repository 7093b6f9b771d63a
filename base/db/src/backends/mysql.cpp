// Statements are prepared on the server, so values never pass through its SQL parser.

#include <kiv/db/mysql.h>

#include <mysql.h>
#include <mysqld_error.h>

#include <kiv/core/handle.h>
#include <kiv/core/scopeexit.h>
#include <kiv/core/text.h>
#include <kiv/db/backend.h>
#include <kiv/db/connector.h>

namespace kiv {
namespace {

// The number of the "binary" character set, by which the server marks columns of bytes.
constexpr unsigned BinaryCharSet = 63;

// The storage behind one MYSQL_BIND.
struct TSlot {
  // A bind points into its slot, so a vector of slots gets its full size before the first bind is
  // made and is not resized after.
  union {
    int64_t Integer = 0;
    double Real;
  };
  std::string Text;
  unsigned long Length = 0;
  my_bool IsNull = 0;
};

// Points the bind at the value or the slot without copying numbers or text elsewhere, so both have
// to live until the statement has executed.
MYSQL_BIND BindInput(const TDbValue& value, TSlot& slot) {
  MYSQL_BIND bind{};
  // No length pointer is set, so the library takes buffer_length as the length of the value.
  const auto bindBytes = [&](enum_field_types type, std::string_view bytes) {
    bind.buffer_type = type;
    bind.buffer = const_cast<char*>(bytes.data());
    bind.buffer_length = bytes.size();
  };
  switch (value.DataType()) {
    case ftNull:
      bind.buffer_type = MYSQL_TYPE_NULL;
      break;
    case ftBoolean:
    case ftInteger:
    case ftLargeInt:
      bind.buffer_type = MYSQL_TYPE_LONGLONG;
      bind.buffer = &(slot.Integer = value.AsLargeInt());
      break;
    case ftFloat:
      bind.buffer_type = MYSQL_TYPE_DOUBLE;
      bind.buffer = &(slot.Real = value.AsFloat());
      break;
    case ftString:
    case ftMemo:
    case ftBlob:
      bindBytes(value.DataType() == ftBlob ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING, value.View());
      break;
    default:
      // Currency, dates and times go as text. The slot keeps the string, since the bind only
      // points to it.
      slot.Text = value.AsString();
      bindBytes(value.DataType() == ftCurrency ? MYSQL_TYPE_NEWDECIMAL : MYSQL_TYPE_STRING, slot.Text);
  }
  return bind;
}

// Numbers that fit are fetched as such, and everything else as text.
MYSQL_BIND BindOutput(const MYSQL_FIELD& column, TSlot& slot) {
  constexpr size_t LongestMoment = 32;
  MYSQL_BIND bind{};
  bind.length = &slot.Length;
  bind.is_null = &slot.IsNull;
  // Such a value can exceed int64_t, as 18446744073709551615 does, so it is fetched as text.
  const bool isUnsigned64 = column.type == MYSQL_TYPE_LONGLONG && (column.flags & UNSIGNED_FLAG) != 0;
  const bool isDecimal = column.type == MYSQL_TYPE_DECIMAL || column.type == MYSQL_TYPE_NEWDECIMAL;
  if (column.type == MYSQL_TYPE_FLOAT || column.type == MYSQL_TYPE_DOUBLE) {
    bind.buffer_type = MYSQL_TYPE_DOUBLE;
    bind.buffer = &slot.Real;
  } else if (IS_NUM(column.type) && column.type != MYSQL_TYPE_TIMESTAMP && !isUnsigned64 && !isDecimal) {
    bind.buffer_type = MYSQL_TYPE_LONGLONG;
    bind.buffer = &slot.Integer;
  } else {
    // At least 33 bytes, even if the longest value of the column is reported as shorter.
    slot.Text.resize(std::max<size_t>(column.max_length, LongestMoment) + 1);
    bind.buffer_type = MYSQL_TYPE_STRING;
    bind.buffer = slot.Text.data();
    bind.buffer_length = slot.Text.size();
  }
  return bind;
}

// Takes the columns that BindOutput fetched as text. A LONGLONG gets here only if it is unsigned.
void AddText(const MYSQL_FIELD& column, std::string_view text, TDbResult& result) {
  switch (column.type) {
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      return result.AddDecimal(text);
    case MYSQL_TYPE_DATE:
      return result.AddMoment(ftDate, text);
    case MYSQL_TYPE_TIME:
      return result.AddMoment(ftTime, text);
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
      return result.AddMoment(ftDateTime, text);
    // The bits come as bytes with the highest first: 0x01 and 0x02 make 1 * 256 + 2 = 258.
    case MYSQL_TYPE_BIT: {
      uint64_t bits = 0;
      for (const uint8_t byte : AsBytes(text)) bits = bits << 8 | byte;
      return result.AddInteger(static_cast<int64_t>(bits));
    }
    default:
      return result.AddBytes(column.charsetnr == BinaryCharSet ? ftBlob : ftString, text);
  }
}

void AddValue(const MYSQL_FIELD& column, const MYSQL_BIND& bind, const TSlot& slot, TDbResult& result) {
  if (slot.IsNull != 0) return result.AddNull();
  if (bind.buffer_type == MYSQL_TYPE_DOUBLE) return result.AddFloat(slot.Real);
  if (bind.buffer_type == MYSQL_TYPE_LONGLONG) return result.AddInteger(slot.Integer);
  // The buffer is longer than the value and may hold the tail of an earlier row, so it is cut to
  // the length reported for this one.
  AddText(column, std::string_view(slot.Text).substr(0, slot.Length), result);
}

MYSQL* NewLink() {
  // mysql_init would do this itself, but not safely among threads.
  static const int Status = mysql_library_init(0, nullptr, nullptr);
  MYSQL* link = Status == 0 ? mysql_init(nullptr) : nullptr;
  if (link == nullptr) throw EDatabaseError("The MariaDB client library cannot start");
  return link;
}

// One link to the server. With autocommit off, a statement after a lost transaction would quietly
// open a new one and the earlier changes would be missing from it. FLost prevents this: while it
// is set, running a statement or committing raises, until Begin succeeds.
class TMySQLSession final : public IDbSession {
 public:
  explicit TMySQLSession(const TDbSettings& settings) : FLink(NewLink()) {
    // FLink already owns the link here, so it is closed if connecting or a later setting raises.
    Connect(settings);
    // Without strict mode, a value that does not fit its column would be cut or replaced, with a warning
    // only.
    Execute(
        "SET autocommit=0, "
        "sql_mode=CONCAT(REPLACE(@@sql_mode, 'NO_BACKSLASH_ESCAPES', ''), ',STRICT_ALL_TABLES')");
    // Without the parameter the fallback of -1 leaves the server's own timeouts in place.
    if (const int timeout = IntegerParam(settings, "LockTimeout", -1); timeout >= 0) {
      // The server counts in seconds, so a part of one is rounded up: 1500 gives 2, and 0 stays 0.
      const std::string seconds = std::to_string(timeout / 1000 + (timeout % 1000 != 0));
      Execute(Concat("SET innodb_lock_wait_timeout=", seconds, ", lock_wait_timeout=", seconds));
    }
    // Doubling the backticks in the name keeps one of them from ending the quoted name early.
    if (!settings.Role.empty()) Execute(Concat("SET ROLE `", ReplaceAll(settings.Role, "`", "``"), "`"));
  }

  void Begin(TBeginOptions) override {
    Execute("START TRANSACTION");
    // Cleared only after the server has started the transaction; if that fails, a lost state
    // remains.
    FLost = false;
  }

  void Commit() override {
    CheckNotLost();
    // Set before the COMMIT, because after a failure nobody knows whether the transaction still
    // exists. After a success it stays set too, so a statement before the next Begin raises.
    FLost = true;
    Execute("COMMIT");
  }

  void Rollback() override { Execute("ROLLBACK"); }

  std::unique_ptr<IDbStatement> Prepare(const std::string& sql) override;

  std::string ServerVersion() override { return mysql_get_server_info(Link()); }

  MYSQL* Link() const { return FLink.get(); }

  void CheckNotLost() const {
    if (FLost) throw EDbServerError(TransactionLostMessage, ER_XA_RBROLLBACK, TransactionLostState);
  }

  // After a deadlock and some other errors the server rolls back, and starts afresh with the next statement.
  // An error does not say whether the transaction is still there, but the answer to a ping does.
  [[noreturn]] void RaiseFor(MYSQL_STMT* statement) {
    const auto code = static_cast<int>(mysql_stmt_errno(statement));
    // The error is copied first, since the ping below can replace what the library holds.
    const EDbServerError error(mysql_stmt_error(statement), code, mysql_stmt_sqlstate(statement));
    // Must be read before the ping, whose answer refreshes the status flags. A transaction that
    // was open before and is gone after has been rolled back by the server.
    const bool wasInTransaction = InTransaction();
    // A deadlock counts as lost without asking, and so does a link that no longer answers. The
    // ping has to stand before the second look at the flags.
    if (code == ER_LOCK_DEADLOCK || mysql_ping(Link()) != 0 || (wasInTransaction && !InTransaction()))
      FLost = true;
    throw error;
  }

 private:
  // The options only take effect if they are set before mysql_real_connect.
  void Connect(const TDbSettings& settings) {
    // An empty name, "UTF8" and "utf-8" all select utf8mb4, because the server's older "utf8"
    // holds at most three bytes for a character.
    const bool wantsUtf8 =
        settings.CharSet.empty() || SameText(ReplaceAll(settings.CharSet, "-", ""), "UTF8");
    mysql_options(Link(), MYSQL_SET_CHARSET_NAME, wantsUtf8 ? "utf8mb4" : settings.CharSet.c_str());
    const unsigned off = 0;
    mysql_options(Link(), MYSQL_OPT_LOCAL_INFILE, &off);  // It would let the server read our files.

    const auto orNull = [](const std::string& text) { return text.empty() ? nullptr : text.c_str(); };
    // A host name that starts with a slash is the path of a Unix socket, and is passed as such
    // instead of as a host.
    const bool isSocket = settings.HostName.starts_with('/');
    // Empty names go as null, which lets the library use its defaults. CLIENT_FOUND_ROWS makes an
    // UPDATE count the rows it matched, so a row that already held the new value counts too.
    if (mysql_real_connect(Link(), isSocket ? nullptr : orNull(settings.HostName), orNull(settings.UserName),
                           settings.Password.c_str(), orNull(settings.DatabaseName),
                           IntegerParam(settings, "Port", 0, UINT16_MAX),
                           isSocket ? settings.HostName.c_str() : nullptr, CLIENT_FOUND_ROWS) == nullptr) {
      Raise();
    }
  }

  // Reads the flags from the server's last answer without asking it again.
  bool InTransaction() const {
    unsigned status = 0;
    mariadb_get_infov(Link(), MARIADB_CONNECTION_SERVER_STATUS, &status);
    return (status & SERVER_STATUS_IN_TRANS) != 0;
  }

  // Only for statements that return no rows, as nothing here would read them.
  void Execute(std::string_view sql) const {
    if (mysql_real_query(Link(), sql.data(), sql.size()) != 0) Raise();
  }

  [[noreturn]] void Raise() const {
    throw EDbServerError(mysql_error(Link()), static_cast<int>(mysql_errno(Link())), mysql_sqlstate(Link()));
  }

  THandle<MYSQL, mysql_close> FLink;
  bool FLost = false;
};

// A statement prepared on the server. It refers to its session for the link and for raising
// errors, so the session has to outlive it.
class TMySQLStatement final : public IDbStatement {
 public:
  TMySQLStatement(TMySQLSession& session, const std::string& sql)
      : FSession(session), FStatement(mysql_stmt_init(session.Link())) {
    if (FStatement == nullptr) throw std::bad_alloc();
    const my_bool on = 1;
    // Makes storing a result also compute the longest value of each column, from which BindOutput
    // sizes its buffers.
    mysql_stmt_attr_set(Statement(), STMT_ATTR_UPDATE_MAX_LENGTH, &on);
    Check(mysql_stmt_prepare(Statement(), sql.data(), sql.size()));
  }

  void Run(std::span<TParam* const> params, TDbResult& result) override {
    FSession.CheckNotLost();
    CheckPlaceholderCount(mysql_stmt_param_count(Statement()), params.size());
    // The slots have their full size at once, because the binds keep their addresses.
    std::vector<TSlot> slots(params.size());
    std::vector<MYSQL_BIND> binds;
    for (size_t i = 0; i < params.size(); ++i) binds.push_back(BindInput(*params[i], slots[i]));
    // Bound anew for each run, since the slots live only as long as this call.
    if (!binds.empty()) Check(mysql_stmt_bind_param(Statement(), binds.data()));
    Check(mysql_stmt_execute(Statement()));

    // No fields means that the statement gives no result set, only a number of affected rows.
    if (mysql_stmt_field_count(Statement()) == 0) {
      result.RowsAffected = static_cast<int64_t>(mysql_stmt_affected_rows(Statement()));
    } else {
      Fetch(result);
    }
    SkipFurtherResults();
  }

 private:
  MYSQL_STMT* Statement() const { return FStatement.get(); }

  void Check(int status) const {
    if (status != 0) FSession.RaiseFor(Statement());
  }

  void Fetch(TDbResult& result) const {
    // The whole result is stored before the binds are made, since max_length is not set earlier.
    Check(mysql_stmt_store_result(Statement()));
    // Frees the stored rows also when a value raises, so that the statement can run again.
    const TScopeExit release([&] { mysql_stmt_free_result(Statement()); });
    const std::span<const MYSQL_FIELD> columns(mariadb_stmt_fetch_fields(Statement()),
                                               mysql_stmt_field_count(Statement()));
    std::vector<TSlot> slots(columns.size());
    std::vector<MYSQL_BIND> binds;
    for (size_t i = 0; i < columns.size(); ++i) {
      result.Columns.emplace_back(columns[i].name);
      binds.push_back(BindOutput(columns[i], slots[i]));
    }
    Check(mysql_stmt_bind_result(Statement(), binds.data()));
    // Each fetch overwrites the same slots, so a row is added to the result before the next one is
    // fetched.
    for (int status = 0; (status = mysql_stmt_fetch(Statement())) != MYSQL_NO_DATA;) {
      // The buffers fit the longest value, so a cut one is reported instead of being passed on.
      if (status == MYSQL_DATA_TRUNCATED) throw EDatabaseError("A value is longer than the server announced");
      Check(status);
      for (size_t i = 0; i < columns.size(); ++i) AddValue(columns[i], binds[i], slots[i], result);
    }
  }

  // A procedure call ends with a status, and the link is stuck until that is read.
  void SkipFurtherResults() const {
    while (mysql_stmt_more_results(Statement()) != 0) {
      Check(mysql_stmt_next_result(Statement()));
      // Further rows are read only to be dropped: the caller gets the first result set alone.
      if (mysql_stmt_field_count(Statement()) > 0) Check(mysql_stmt_store_result(Statement()));
      mysql_stmt_free_result(Statement());
    }
  }

  TMySQLSession& FSession;
  THandle<MYSQL_STMT, mysql_stmt_close> FStatement;
};

// Stands after the statement class because it needs the full definition.
std::unique_ptr<IDbStatement> TMySQLSession::Prepare(const std::string& sql) {
  return std::make_unique<TMySQLStatement>(*this, sql);
}

}  // namespace

const TDbTraits& TDbMySQLConnection::Traits() const {
  // BackslashEscapes agrees with the sessions, which take NO_BACKSLASH_ESCAPES out of sql_mode. A
  // change to one needs the other.
  static constexpr TDbTraits MySQL{
      .ServerType = "MySQL",
      .Syntax = {.BacktickNames = true, .BackslashEscapes = true, .HashComments = true},
      .TableNamesSQL =
          "SELECT table_name FROM information_schema.tables "
          "WHERE table_schema=DATABASE() AND table_type='BASE TABLE' ORDER BY 1",
  };
  return MySQL;
}

std::unique_ptr<IDbSession> TDbMySQLConnection::OpenSession() const {
  return std::make_unique<TMySQLSession>(*this);
}

bool RegisterMySQLConnector() {
  RegisterDbConnector("MySQL", [] { return std::make_unique<TDbMySQLConnection>(); });
  return true;
}

}  // namespace kiv
