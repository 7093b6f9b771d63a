// Values travel as text, but for blobs. Integers, Booleans, text and dates go without a type, so that the
// server takes the one that the statement needs.

#include <kiv/db/postgres.h>

#include <libpq-fe.h>

#include <charconv>

#include <kiv/core/handle.h>
#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>
#include <kiv/db/backend.h>
#include <kiv/db/connector.h>

namespace kiv {
namespace {

// The ids of the server's built-in types, the same in every database. Parameters are sent with
// some of them, and the columns of an answer are told apart by them.
enum TTypeId : Oid {
  tiUnknown = 0,
  tiBool = 16,
  tiBytea = 17,
  tiInt8 = 20,
  tiInt2 = 21,
  tiInt4 = 23,
  tiFloat4 = 700,
  tiFloat8 = 701,
  tiDate = 1082,
  tiTime = 1083,
  tiTimestamp = 1114,
  tiTimestampTz = 1184,
  tiNumeric = 1700,
};

using TResultHandle = THandle<PGresult, PQclear>;

// Gives the type that is declared for a parameter. A null has none, so NoteTypes passes over it.
Oid TypeOf(const TDbValue& value) {
  switch (value.DataType()) {
    case ftFloat:
      return tiFloat8;
    case ftCurrency:
      return tiNumeric;
    case ftBlob:
      return tiBytea;
    default:
      return tiUnknown;
  }
}

// The parameters of one run, in the arrays that libpq takes.
struct TArguments {
  explicit TArguments(std::span<TParam* const> params) {
    // Values points into these strings, and a short string keeps its characters inside itself.
    // Without the reserve, a growing vector would move them and leave dangling pointers.
    Texts.reserve(params.size());
    for (const TParam* param : params) {
      const std::string_view bytes = BytesOf(*param);
      // libpq takes lengths as int.
      if (!std::in_range<int>(bytes.size()))
        throw EDatabaseError(Concat("The value of :", param->Name, " is too long"));
      Values.push_back(bytes.data());
      Lengths.push_back(static_cast<int>(bytes.size()));
      // Format 1 is binary, so a blob travels as its raw bytes; 0 is text.
      Formats.push_back(param->DataType() == ftBlob ? 1 : 0);
    }
  }

  std::string_view BytesOf(const TParam& param) {
    switch (param.DataType()) {
      case ftNull:
        // A view without data gives a null pointer, which libpq sends as NULL.
        return {};
      case ftBoolean:
        return param.AsBoolean() ? "1" : "0";
      case ftString:
      case ftMemo:
        // libpq ignores the length of a text value and reads up to the first NUL, so the rest
        // would be lost without notice.
        if (Contains(param.View(), '\0')) {
          throw EDatabaseError(
              Concat("The value of :", param.Name, " holds a NUL, which PostgreSQL's text cannot"));
        }
        return param.View();
      case ftBlob:
        return param.View();
      default:
        return Texts.emplace_back(param.AsString());
    }
  }

  std::vector<std::string> Texts;
  std::vector<const char*> Values;
  std::vector<int> Lengths;
  std::vector<int> Formats;
};

// Decodes the text form of a bytea. libpq allocates the bytes, and the handle frees them with
// PQfreemem even if adding them raises; null means that memory ran out.
void AddBytea(const char* text, TDbResult& result) {
  size_t size = 0;
  const THandle<unsigned char, PQfreemem> bytes(
      PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size));
  if (bytes == nullptr) throw std::bad_alloc();
  result.AddBytes(ftBlob, AsText({bytes.get(), size}));
}

void AddFloat(std::string_view text, TDbResult& result) {
  double value = 0;
  // Reads a point as the decimal sign in any locale. Text that it cannot read leaves the value at
  // 0.
  std::from_chars(text.data(), text.data() + text.size(), value);  // Also reads "Infinity" and "NaN".
  result.AddFloat(value);
}

// A numeric is also "NaN", "Infinity" or "-Infinity".
void AddValue(Oid type, std::string_view text, TDbResult& result) {
  switch (type) {
    case tiBool: {
      TDbValue value;
      value.SetAsBoolean(text == "t");
      return result.Add(value);
    }
    case tiInt2:
    case tiInt4:
    case tiInt8:
      return result.AddDecimal(text);
    case tiNumeric:
      // "NaN" starts with N and both infinities end in y, which no number in digits does.
      if (!text.empty() && (text[0] == 'N' || text.back() == 'y')) return AddFloat(text, result);
      return result.AddDecimal(text);
    case tiFloat4:
    case tiFloat8:
      return AddFloat(text, result);
    case tiDate:
      return result.AddMoment(ftDate, text);
    case tiTime:
      return result.AddMoment(ftTime, text);
    case tiTimestamp:
    case tiTimestampTz:
      return result.AddMoment(ftDateTime, text);
    case tiBytea:
      // Needs the NUL after the text, which PQgetvalue supplies although the view does not count
      // it.
      return AddBytea(text.data(), result);
    default:
      return result.AddBytes(ftString, text);
  }
}

// Copies a whole answer into the result. Columns are named even if there are no rows, and
// RETURNING gives both rows and a count.
void Fetch(PGresult* rows, TDbResult& result) {
  const int columns = PQnfields(rows);
  for (int column = 0; column < columns; ++column) result.Columns.emplace_back(PQfname(rows, column));
  for (int row = 0, count = PQntuples(rows); row < count; ++row) {
    for (int column = 0; column < columns; ++column) {
      // Has to be asked first, since PQgetvalue gives an empty string for a null.
      if (PQgetisnull(rows, row, column) != 0) {
        result.AddNull();
      } else {
        const auto size = static_cast<size_t>(PQgetlength(rows, row, column));
        AddValue(PQftype(rows, column), {PQgetvalue(rows, row, column), size}, result);
      }
    }
  }
  // For a SELECT the count would be that of the rows returned, not affected. After "UPDATE 3" it
  // is 3; a command such as CREATE TABLE gives empty text and so 0.
  if (!std::string_view(PQcmdStatus(rows)).starts_with("SELECT")) {
    result.RowsAffected = ParseIntOr<int64_t>(PQcmdTuples(rows), 0);
  }
}

PGconn* Connect(const TDbSettings& settings) {
  std::vector<std::pair<std::string, std::string>> options = {
      {"host", settings.HostName},
      {"dbname", settings.DatabaseName},
      {"user", settings.UserName},
      {"password", settings.Password},
      {"client_encoding", settings.CharSet.empty() ? "UTF8" : settings.CharSet},
  };
  // The other parameters go to libpq under their lower-case names. They come last, and libpq uses
  // the last value of a repeated name, so one can replace a setting above.
  for (size_t i = 0; i < settings.Params.Count(); ++i) {
    const std::string name = LowerCase(Trim(settings.Params.NameAt(i)));
    // LockTimeout is handled by the session; libpq would refuse to connect with an option it does
    // not know.
    if (!name.empty() && name != "locktimeout") options.emplace_back(name, settings.Params.ValueAt(i));
  }
  std::vector<const char*> names;
  std::vector<const char*> values;
  // Pointers are taken only once the options are complete, as adding another could move the
  // strings.
  for (const auto& [name, value] : options) {
    names.push_back(name.c_str());
    values.push_back(value.c_str());
  }
  // libpq reads both lists up to a null name.
  names.push_back(nullptr);
  values.push_back(nullptr);
  // The 0 keeps libpq from reading a database name with "=" in it as a connection string.
  return PQconnectdbParams(names.data(), values.data(), 0);
}

// One connection, shared by its statements. It numbers the statements prepared on the server and
// collects the names of those no longer needed in FUnwanted, which the next Allocate sends.
class TPostgresSession final : public IDbSession {
 public:
  explicit TPostgresSession(const TDbSettings& settings) : FLink(Connect(settings)) {
    // A failed attempt still gives a connection object, which holds the message. The message is
    // copied before FLink closes the connection.
    if (PQstatus(Link()) != CONNECTION_OK) {
      throw EPostgresError(std::string(Trim(PQerrorMessage(Link()))), PGRES_FATAL_ERROR, "08001");
    }
    // By default libpq would print the server's notices to the standard error output.
    PQsetNoticeProcessor(
        Link(), [](void*, const char*) {}, nullptr);
    // A lock timeout of 0 waits for nothing, as on the other engines.
    const int lockTimeout = std::max(IntegerParam(settings, "LockTimeout", DefaultLockTimeout), 1);
    // Backslashes are plain characters in literals, dates come in ISO form, and floats with enough
    // digits to read back the same value. The server takes a lock timeout of 0 as no limit, hence
    // the minimum of 1 ms.
    Execute(Concat("SET standard_conforming_strings=on; SET DateStyle=ISO; SET extra_float_digits=3; ",
                   "SET lock_timeout=", std::to_string(lockTimeout)));
    // SET ROLE takes no parameters, but set_config does, so the name needs no quoting. The false
    // makes it last for the session and not just for a transaction.
    if (const char* role = settings.Role.c_str(); *role != '\0') {
      Check(PQexecParams(Link(), "SELECT set_config('role', $1, false)", 1, nullptr, &role, nullptr, nullptr,
                         0));
    }
  }

  void Begin(TBeginOptions) override { Execute("BEGIN"); }

  // The server would answer the COMMIT of an aborted transaction by rolling back, without an error.
  void Commit() override {
    CheckInTransaction();
    if (PQtransactionStatus(Link()) == PQTRANS_INERROR) RaiseLost();
    Execute("COMMIT");
  }

  void Rollback() override {
    // Without a transaction there is nothing to undo, and the server would only warn.
    if (PQtransactionStatus(Link()) != PQTRANS_IDLE) Execute("ROLLBACK");
  }

  std::unique_ptr<IDbStatement> Prepare(const std::string& sql) override;

  std::string ServerVersion() override {
    const char* version = PQparameterStatus(Link(), "server_version");
    return version == nullptr ? "" : version;
  }

  PGconn* Link() const { return FLink.get(); }

  // Takes ownership of the answer at once, so it is freed also when this raises. A null answer
  // counts as a fatal error.
  TResultHandle Check(PGresult* answer) const {
    TResultHandle result(answer);
    const ExecStatusType status = PQresultStatus(answer);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    const std::string_view message = Trim(PQerrorMessage(Link()));
    const char* state = PQresultErrorField(answer, PG_DIAG_SQLSTATE);
    // Errors that arise in libpq itself carry no SQLSTATE. They get the one for a broken
    // connection or the general one.
    if (state == nullptr) state = PQstatus(Link()) == CONNECTION_BAD ? "08006" : "HY000";
    throw EPostgresError(
        message.empty() ? Concat("Unexpected answer ", PQresStatus(status)) : std::string(message), status,
        state);
  }

  // A COMMIT that fails ends the transaction; each further statement would be committed by itself.
  void CheckInTransaction() const {
    if (PQtransactionStatus(Link()) == PQTRANS_IDLE) RaiseLost();
  }

  // Prepares a statement on the server and returns its name.
  std::string Allocate(const std::string& sql, std::span<const Oid> types) {
    // The caller must not be in an aborted transaction, where this would fail. The list is cleared
    // only after it has been carried out.
    if (!FUnwanted.empty()) {
      Execute(FUnwanted);
      FUnwanted.clear();
    }
    // Numbers are not used again, so a new name cannot meet one that still waits to be
    // deallocated.
    std::string name = Concat("kiv_", std::to_string(++FAllocated));
    Check(PQprepare(Link(), name.c_str(), sql.c_str(), static_cast<int>(types.size()), types.data()));
    return name;
  }

  // Put off until the next Allocate, since an aborted transaction could not do it.
  void Deallocate(std::string_view name) {
    // A statement that was not prepared has an empty name and leaves nothing to free.
    if (!name.empty()) FUnwanted += Concat("DEALLOCATE ", name, ";");
  }

 private:
  [[noreturn]] static void RaiseLost() {
    throw EPostgresError(TransactionLostMessage, PGRES_FATAL_ERROR, TransactionLostState);
  }

  // PQexec accepts several statements separated by semicolons, which the list in FUnwanted and the
  // settings at the start rely on.
  void Execute(const std::string& sql) const { Check(PQexec(Link(), sql.c_str())); }

  THandle<PGconn, PQfinish> FLink;
  uint64_t FAllocated = 0;
  std::string FUnwanted;
};

// Preparing costs a round trip, so it waits for the second run.
class TPostgresStatement final : public IDbStatement {
 public:
  // Nothing is sent yet, so an error in the SQL shows at the first run.
  TPostgresStatement(TPostgresSession& session, std::string sql) : FSession(session), FSql(std::move(sql)) {}
  // Only notes the name for later and sends nothing. The session has to outlive its statements.
  ~TPostgresStatement() override { FSession.Deallocate(FName); }

  void Run(std::span<TParam* const> params, TDbResult& result) override {
    FSession.CheckInTransaction();
    const TArguments arguments(params);
    NoteTypes(params);
    // ROLLBACK TO SAVEPOINT must get through in an aborted transaction, where nothing can be deallocated.
    const bool aborted = PQtransactionStatus(FSession.Link()) == PQTRANS_INERROR;
    // The first run sends the SQL itself, the second prepares it, and later ones use the name. In
    // an aborted transaction the SQL goes as it is, and preparing waits for a later run.
    if (std::exchange(FHasRun, true) && FName.empty() && !aborted) FName = FSession.Allocate(FSql, FTypes);
    Fetch(FSession.Check(Send(arguments)).get(), result);
  }

 private:
  // Keeps the types that the statement is prepared with. A null leaves the known type alone, so
  // 1.5, null and 2.5 share one prepared statement. A change from float to currency gives up the
  // name, and the same run may prepare the SQL anew.
  void NoteTypes(std::span<TParam* const> params) {
    FTypes.resize(params.size(), tiUnknown);
    for (size_t i = 0; i < params.size(); ++i) {
      if (params[i]->IsNull() || TypeOf(*params[i]) == FTypes[i]) continue;
      FTypes[i] = TypeOf(*params[i]);
      FSession.Deallocate(std::exchange(FName, {}));
    }
  }

  // The last argument, 0, asks for the answer as text, which AddValue expects. The types go along
  // only without a name, since a prepared statement already has them.
  PGresult* Send(const TArguments& arguments) const {
    const auto count = static_cast<int>(FTypes.size());
    if (FName.empty()) {
      return PQexecParams(FSession.Link(), FSql.c_str(), count, FTypes.data(), arguments.Values.data(),
                          arguments.Lengths.data(), arguments.Formats.data(), 0);
    }
    return PQexecPrepared(FSession.Link(), FName.c_str(), count, arguments.Values.data(),
                          arguments.Lengths.data(), arguments.Formats.data(), 0);
  }

  TPostgresSession& FSession;
  std::string FSql;
  std::string FName;
  std::vector<Oid> FTypes;
  bool FHasRun = false;
};

std::unique_ptr<IDbStatement> TPostgresSession::Prepare(const std::string& sql) {
  return std::make_unique<TPostgresStatement>(*this, sql);
}

}  // namespace

const TDbTraits& TDbPostgresConnection::Traits() const {
  // Parameters are written $1, $2 and so on.
  static constexpr TDbTraits Postgres{
      .ServerType = "PostgreSQL",
      .Syntax = {.Placeholders = psDollarNumber, .DollarQuotes = true, .NestedComments = true},
      .TableNamesSQL =
          "SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname=current_schema() ORDER BY 1",
      .ParallelTransactions = true,
  };
  return Postgres;
}

std::unique_ptr<IDbSession> TDbPostgresConnection::OpenSession() const {
  return std::make_unique<TPostgresSession>(*this);
}

bool RegisterPostgresConnector() {
  // Both names lead to the same kind of connection.
  for (const char* type : {"PostgreSQL", "Postgres"}) {
    RegisterDbConnector(type, [] { return std::make_unique<TDbPostgresConnection>(); });
  }
  return true;
}

}  // namespace kiv
