#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include <ledra/logging.h>
#include <ledra/sql.h>

namespace ledra {

// The text of the statements that write whole rows, which takes longer to build than to run. The connection
// keeps them prepared. Mappings can change, so the manager clears this before each transaction.
class TOPStatementCache {
 public:
  enum class TKind : uint8_t { Insert, Update };

  // The builder's log shows the statement each time.
  const std::string& Get(TKind kind, const TPersisterDef& def, const TOPSQLBuilder& builder) {
    std::string& sql = FTexts[{kind, &def, &builder, builder.SQLDialect(), builder.Options.Bits()}];
    if (!sql.empty()) {
      builder.Logger().Log(&builder, lkSQL, sql);
    } else if (kind == TKind::Insert) {
      sql = builder.GetInsertSQL(def.GetTableName(), def.FieldMap()->AsArray());
    } else {
      sql = builder.GetUpdateSQL(def.GetTableName(), def.FieldMap()->AsArray());
    }
    return sql;
  }

  void Clear() { FTexts.clear(); }

 private:
  std::map<std::tuple<TKind, const TPersisterDef*, const TOPSQLBuilder*, TSQLDialect, uint64_t>, std::string>
      FTexts;
};

}  // namespace ledra
