#pragma once

#include <span>
#include <string_view>

#include <tinct/highlighter.h>

namespace tinct {

inline constexpr std::string_view TolveControlWords = "return defer pass leave";

// Gives the names among the tokens the kinds that their places call for.
void ClassifyTolve(std::span<TSyntaxToken> tokens);

}  // namespace tinct
