#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <kiv/db/backend.h>

namespace kiv {

struct TParsedSql {
  std::string Text;
  std::string NativeText;            // With the engine's placeholders.
  TParams Params;                    // One for each name, all NULL.
  std::vector<size_t> Placeholders;  // For each of them, the index of its parameter.
  bool IsDDL = false;
};

// Finds the parameters of a statement. Raises EDatabaseError for a NUL, at which a C library would cut it
// short.
TParsedSql ParseSql(std::string_view sql, const TSqlSyntax& syntax);

}  // namespace kiv
