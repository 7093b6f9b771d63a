#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/db/backend.h>

namespace kiv::test {

// A connection without an engine, whose answers and failures the test decides.
class TScriptedConnection : public TDbConnection {
 public:
  struct TCall {
    std::string_view Sql;  // A statement as it was written, or "CONNECT", "BEGIN", "COMMIT" or "ROLLBACK".
    std::span<TParam* const> Params;
    TDbResult& Result;

    // Answers with rows of text; a null pointer is NULL.
    void Reply(std::initializer_list<const char*> columns, std::initializer_list<const char*> values) const;
  };

  // The class name decides which dialect is detected.
  explicit TScriptedConnection(std::string className = "TScriptedConnection")
      : FClassName(std::move(className)) {}

  std::function<void(const TCall&)> OnCall;  // May raise. Without it, every call succeeds and gives no rows.
  std::string Version;
  bool InMemory = false;
  mutable std::vector<std::string> Calls;  // The Sql of each call so far.

  std::string ClassName() const override { return FClassName; }
  bool IsInMemory() const override { return InMemory; }

 protected:
  const TDbTraits& Traits() const override;
  std::unique_ptr<IDbSession> OpenSession() const override;

 private:
  std::string FClassName;
};

}  // namespace kiv::test
