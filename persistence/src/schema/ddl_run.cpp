// Running DDL in transactions of its own.

#include <algorithm>

#include <kiv/core/text.h>
#include <kiv/db/query.h>
#include <ledra/ddl.h>
#include <ledra/logging.h>

#include "schema/privatetransaction.h"

namespace ledra {
namespace {

constexpr std::string_view Method = "ExecDDL";

bool DropsTable(std::string_view statement) { return StartsWithText(TrimLeft(statement), "DROP TABLE"); }

}  // namespace

void TOPDDLBuilder::RunDDL(TDbConnection* connection, std::span<const std::string> statements,
                           const TOPDDLTransactionEvent& beforeCommit, bool numbered) const {
  if (connection == nullptr) RaiseError(Method, "Connection is nil");
  connection->Open();
  if (TransactionActive(*connection) && !IsFirebird() && SQLDialect() != dPostGres) {
    RaiseError(Method,
               "The transaction of connection %s is active: %s cannot run DDL beside it. Commit or "
               "roll it back first.",
               connection->Name, ToString(SQLDialect()));
  }

  TPrivateTransaction transaction(*connection);
  transaction.DropsTables = std::any_of(statements.begin(), statements.end(), DropsTable);
  size_t running = statements.size();
  try {
    transaction.StartTransaction();
    for (running = 0; running < statements.size(); ++running) {
      TDbQuery(*connection, statements[running], &transaction).ExecSQL();
    }
    if (beforeCommit) beforeCommit(*connection, transaction);
    transaction.Commit();
  } catch (const std::exception& error) {
    std::string message = error.what();
    if (numbered && running < statements.size()) {
      message = Format(SErrDDLStatementFailed, running + 1, statements.size(), statements[running], message);
    }
    if (const auto failure = RollbackQuietly(transaction)) {
      const std::string note = Format(SErrRollbackFailed, *failure);
      Logger().LogWarning(this, Concat(Method, ": ", note));
      message += '\n' + note;
    }
    if (dynamic_cast<const EDatabaseError*>(&error) == nullptr) throw;
    RaiseDBError(error, Method, message);
  }
}

void TOPDDLBuilder::ExecDDL(TDbConnection* connection, std::string_view statement) const {
  const std::string text(statement);
  RunDDL(connection, {&text, 1}, nullptr, false);
}

void TOPDDLBuilder::ExecDDLList(TDbConnection* connection, std::span<const std::string> statements,
                                const TOPDDLTransactionEvent& beforeCommit) const {
  if (GetDriver().SupportsTransactionalDDL()) return RunDDL(connection, statements, beforeCommit, true);
  for (const std::string& statement : statements) RunDDL(connection, {&statement, 1}, nullptr, false);
  if (beforeCommit) RunDDL(connection, {}, beforeCommit, false);
}

void TOPDDLBuilder::CreateTable(TDbConnection* connection, std::string_view table, TOPFieldSpan fields,
                                TSQLCreateOptions options) const {
  ExecDDL(connection, GetCreateSQL(table, fields, options));
}

void TOPDDLBuilder::CreateForeignKey(TDbConnection* connection, const TOPRelationDef& relation,
                                     const TOPRegistry& registry, TSQLCreateOptions options) const {
  ExecDDL(connection, GetForeignKeySQL(relation, registry, options));
}

void TOPDDLBuilder::CreateJunctionTable(TDbConnection* connection, const TOPManyToManyDef& link,
                                        const TOPRegistry& registry, TSQLCreateOptions options) const {
  ExecDDL(connection, GetCreateJunctionTableSQL(link, registry, options));
}

void TOPDDLBuilder::CreateIndexes(TDbConnection* connection, std::string_view table,
                                  std::span<const TOPIndexDef> indexes, TSQLCreateOptions options) const {
  for (const TOPIndexDef& index : indexes) ExecDDL(connection, GetCreateIndexSQL(table, index, options));
}

void TOPDDLBuilder::CreateSchema(TDbConnection* connection, const TOPRegistry& registry,
                                 const TOPRelationRegistry& relations, const TOPManyToManyRegistry& links,
                                 TSQLCreateOptions options, TSchemaCreateOptions parts) const {
  if (connection == nullptr) RaiseError(Method, "Connection is nil");
  ExecDDLList(connection, GetGuardedSchemaSQL(*connection, registry, relations, links, options, parts));
}

TOPSchemaInfo TOPDDLBuilder::IntrospectSchema(TDbConnection& connection) const {
  return GetDriver().IntrospectSchema(connection);
}

}  // namespace ledra
