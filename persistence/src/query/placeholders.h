#pragma once

#include <string_view>
#include <vector>

namespace ledra {

// The pieces of a raw condition around each "?" that is outside quotes: one more than there are placeholders.
inline std::vector<std::string_view> SplitAtPlaceholders(std::string_view sql) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"' || c == '`') {
      quote = c;
    } else if (c == '?') {
      pieces.push_back(sql.substr(start, i - start));
      start = i + 1;
    }
  }
  pieces.push_back(sql.substr(start));
  return pieces;
}

}  // namespace ledra
