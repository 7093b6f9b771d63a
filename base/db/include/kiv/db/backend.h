// What an engine supplies. To add one, derive from TDbConnection, override Traits and OpenSession, and
// register the class with RegisterDbConnector. Failures are EDbServerError.

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <kiv/db/connection.h>
#include <kiv/db/result.h>
#include <kiv/db/value.h>

namespace kiv {

// What the engine wants in the place of each ":name".
enum TPlaceholderStyle : uint8_t { psQuestionMark, psDollarNumber, psColonName };

// Where a colon starts no parameter, beyond 'literals', "names", -- and /* comments */.
struct TSqlSyntax {
  TPlaceholderStyle Placeholders = psQuestionMark;
  bool BacktickNames = false;
  bool BracketNames = false;
  bool BackslashEscapes = false;  // In every literal.
  bool HashComments = false;      // And "--" starts a comment only before white space.
  bool DollarQuotes = false;      // And E'literals' with backslash escapes.
  bool NestedComments = false;
  bool VariablesInDDL = false;  // The colons in a definition belong to its procedural code.
};

struct TDbTraits {
  std::string_view ServerType;
  TSqlSyntax Syntax;
  std::string_view TableNamesSQL;
  bool ParallelTransactions = false;  // Each takes a session of its own.
  bool StatementsHoldLocks = false;   // So they stay prepared only until the transaction ends.
};

// A prepared statement. It is destroyed before its session.
class IDbStatement {
 public:
  virtual ~IDbStatement() = default;

  // Runs it to its end, with one parameter for each placeholder.
  virtual void Run(std::span<TParam* const> params, TDbResult& result) = 0;
};

struct TBeginOptions {
  bool BesideAnother = false;  // The thread itself may hold locks that this transaction comes to wait for.
  bool DropsTables = false;    // See TDbTransaction.
};

// One link to the database, which runs one transaction at a time. Destroying it rolls that back.
//
// Statements are prepared and run only between Begin and its end. Once the engine has given a transaction up,
// running and committing must fail until Rollback.
class IDbSession {
 public:
  virtual ~IDbSession() = default;

  virtual void Begin(TBeginOptions options) = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual std::unique_ptr<IDbStatement> Prepare(const std::string& sql) = 0;
  virtual std::string ServerVersion() = 0;
};

// How long to wait for a lock where the engine would wait for ever, or not at all.
inline constexpr int DefaultLockTimeout = 10'000;

// The whole number, from 0 to `limit`, that Params holds under `name`. Raises EDatabaseError for other text.
int IntegerParam(const TDbSettings& settings, std::string_view name, int fallback, int limit = INT32_MAX);

// Raises EDatabaseError unless the engine has found as many placeholders as there are parameters.
void CheckPlaceholderCount(size_t placeholders, size_t params);

// The message and SQLSTATE for work in a transaction that the engine has given up.
inline constexpr const char* TransactionLostMessage = "The transaction was aborted by an earlier error";
inline constexpr const char* TransactionLostState = "40000";

}  // namespace kiv
