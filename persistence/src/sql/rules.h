#pragma once

#include <string>
#include <string_view>

#include <ledra/driver.h>

#include "schema/catalog.h"

namespace ledra {

enum class TPaging : uint8_t { Limit, Rows, Fetch, FetchAfterOffset };
enum class TFolding : uint8_t { None, Lower, Upper };

// The answers of a dialect that are plain data. The defaults are those of TSQLDriver itself.
struct TDialectRules {
  std::string_view Quote = "\"";
  TFolding Folding = TFolding::None;
  bool NamesStartWithLetter = false;
  int MaxIdentifierLength = 0;
  const TTextSet& (*ReservedWords)() = nullptr;

  TSQLKeyWord Boolean = kwSmallInt;
  TSQLKeyWord Blob = kwBlob;
  TSQLKeyWord Memo = kwBlob;
  std::string_view MemoSuffix;
  bool FloatOverDecimal = false;
  std::string_view TimeType = "TIME";
  std::string_view DateTimeType = "TIMESTAMP";
  std::string_view DoubleType = "DOUBLE PRECISION";
  std::string_view SingleType = "REAL";
  std::string_view CurrencyType = "DECIMAL(18,4)";
  std::string_view BigIntType = "BIGINT";
  std::string_view IntType;
  std::string_view SmallIntType;
  std::string_view MemoType;
  std::string_view BlobType;
  int MaxCharacterLength = 0;
  int MaxFixedCharacterLength = 0;

  bool Returning = false;
  std::string_view PostInsertValue;
  std::string_view AutoInc = "INTEGER PRIMARY KEY";  // Empty if there are no such columns.
  std::string_view BigAutoInc = "INTEGER PRIMARY KEY";

  std::string_view LikeEscape = " ESCAPE '\\'";

  TPaging Paging = TPaging::Limit;
  std::string_view NoLimit;

  bool IfNotExists = false;
  bool TransactionalDDL = false;
  bool AltersType = true;
  bool AltersNullability = true;
  TCatalogReader ReadCatalog = nullptr;
};

// The text between two quotes, with each one inside it doubled.
inline std::string Quoted(std::string_view text, std::string_view quote) {
  return Concat(quote, ReplaceAll(text, quote, Concat(quote, quote)), quote);
}

}  // namespace ledra
