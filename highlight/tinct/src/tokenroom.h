#pragma once

#include <algorithm>
#include <string_view>

namespace tinct {

// How many tokens to reserve room for. Growing the array costs more than lexing, while pages that stay unused
// cost nothing; the bound keeps a huge source of few tokens from asking for more than the system grants.
inline size_t TokenRoomFor(std::string_view source) {
  constexpr size_t MaxReservedTokens = 500'000;
  return std::min(source.size(), MaxReservedTokens);
}

}  // namespace tinct
