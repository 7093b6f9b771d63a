/*
 * Gives tests a connection that records what is asked of it and lets a callback answer.
 * Connecting, the steps of a transaction and running a statement all end in
 * TScriptedStatement::Run, which notes the SQL in Calls and then invokes OnCall. Sessions and
 * statements refer to the connection, so it has to outlive their use.
 */
#include <kiv/test/scripted.h>

namespace kiv::test {
namespace {

class TScriptedStatement final : public IDbStatement {
 public:
  TScriptedStatement(const TScriptedConnection& script, std::string sql)
      : FScript(script), FSql(std::move(sql)) {}

  void Run(std::span<TParam* const> params, TDbResult& result) override {
    // Recorded first, so a call for which OnCall raises is still listed.
    FScript.Calls.push_back(FSql);
    if (FScript.OnCall) FScript.OnCall({FSql, params, result});
  }

 private:
  const TScriptedConnection& FScript;
  std::string FSql;
};

// Unlike a real session it refers to its connection, but never while that is being destroyed.
class TScriptedSession final : public IDbSession {
 public:
  // An OnCall that raises here makes opening the session fail.
  explicit TScriptedSession(const TScriptedConnection& script) : FScript(script) { Call("CONNECT"); }

  void Begin(TBeginOptions) override { Call("BEGIN"); }
  void Commit() override { Call("COMMIT"); }
  void Rollback() override { Call("ROLLBACK"); }
  std::string ServerVersion() override { return FScript.Version; }

  // Preparing leaves no trace in Calls; each run does.
  std::unique_ptr<IDbStatement> Prepare(const std::string& sql) override {
    return std::make_unique<TScriptedStatement>(FScript, sql);
  }

 private:
  void Call(const char* sql) const {
    // Whatever OnCall replies to these steps is dropped.
    TDbResult ignored;
    TScriptedStatement(FScript, sql).Run({}, ignored);
  }

  const TScriptedConnection& FScript;
};

}  // namespace

void TScriptedConnection::TCall::Reply(std::initializer_list<const char*> columns,
                                       std::initializer_list<const char*> values) const {
  // Columns are replaced, but values are appended row by row: two columns and four values make two
  // rows.
  Result.Columns.assign(columns.begin(), columns.end());
  for (const char* value : values) value == nullptr ? Result.AddNull() : Result.AddBytes(ftString, value);
}

const TDbTraits& TScriptedConnection::Traits() const {
  // Static, because the caller gets a reference.
  static constexpr TDbTraits Scripted{
      .ServerType = "Scripted",
      .Syntax = {.Placeholders = psColonName, .BracketNames = true},
      .TableNamesSQL = "TABLES",
  };
  return Scripted;
}

std::unique_ptr<IDbSession> TScriptedConnection::OpenSession() const {
  return std::make_unique<TScriptedSession>(*this);
}

}  // namespace kiv::test
