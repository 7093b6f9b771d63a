#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <kiv/db/connection.h>
#include <kiv/db/result.h>
#include <kiv/db/value.h>

namespace kiv {

struct TParsedSql;

// One SQL statement, its parameters and its rows.
//
//   TDbQuery query(connection, "SELECT title FROM orders WHERE total > :least");
//   query.ParamByName("least").SetAsInteger(100);
//   for (query.Open(); !query.Eof(); query.Next()) Show(query.FieldByName("title").AsString());
//
// A parameter is ":name" outside literals, quoted names and comments. It may be repeated, and is NULL until
// set. Values are bound, never written into the text. The connection keeps statements prepared, so a query is
// cheap to create.
//
// It runs in the transaction that it was given, or else in the connection's current one; an inactive
// transaction is started and stays active. With neither, each run is committed at once.
class TDbQuery {
 public:
  // Raises EDatabaseError if the text holds a NUL.
  TDbQuery(TDbConnection& connection, std::string_view sql, TDbTransaction* transaction = nullptr);

  // Closes the query and replaces its statement and parameters.
  void SetSQL(std::string_view sql);
  std::string_view SQL() const;

  // One parameter for each name in the text. Set their values, but add and remove none.
  TParams& Params() { return FParams; }
  TParam& ParamByName(std::string_view name) { return FParams.ParamByName(name); }

  // Runs the statement and discards its rows.
  void ExecSQL();

  // Runs the statement and moves to its first row. All rows are fetched at once, so the connection is free
  // for other queries, and the rows outlive the transaction.
  void Open();
  bool Eof() const { return FEof; }
  void Next();
  void Close();

  // How many rows the last INSERT, UPDATE or DELETE matched.
  int64_t RowsAffected() const { return FResult.RowsAffected; }

  // On SQLite, the rowid of the row that the connection inserted last, as `SELECT last_insert_rowid()`
  // would give it after the statement, so that no second statement is needed. Empty on the other engines and
  // before the statement has run.
  std::optional<int64_t> LastInsertRowId() const { return FResult.LastInsertRowId; }

  // The fields keep their addresses until the query is closed or run again, and hold the current row; at the
  // end they are NULL. Names are compared ignoring ASCII case. Field and FieldByName raise EDatabaseError if
  // there is no such field, where FindField gives null.
  std::span<const TField> Fields() const { return FFields; }
  const TField& Field(size_t index) const;
  const TField* FindField(std::string_view name) const;
  const TField& FieldByName(std::string_view name) const;

 private:
  TDbConnection& Connection() const;
  void Run();
  void RunIn(TDbTransaction& transaction);

  std::weak_ptr<TDbConnection> FConnection;
  std::optional<std::weak_ptr<TDbTransaction>> FTransaction;
  std::shared_ptr<const TParsedSql> FSql;
  TParams FParams;
  TDbResult FResult;
  std::vector<TField> FFields;
  bool FEof = true;
};

}  // namespace kiv
