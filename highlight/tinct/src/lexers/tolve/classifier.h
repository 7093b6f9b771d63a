#pragma once

#include <memory>
#include <span>
#include <string_view>

#include <tinct/highlighter.h>

namespace tinct {

inline constexpr std::string_view TolveControlWords = "return defer pass leave";

// Gives the names among the tokens of one text the kinds that their places call for. It takes the tokens a
// piece at a time, so that they need not all be kept: a token is decided by the three after it that are not
// trivia.
class TTolveClassifier {
 public:
  TTolveClassifier();
  ~TTolveClassifier();

  // Classifies the tokens at the front that the others decide, and returns how many they are. The caller
  // removes them before the next call, whose tokens follow the rest. With `last`, no tokens follow, and all
  // are classified.
  size_t Classify(std::span<TSyntaxToken> tokens, bool last);

 private:
  class TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace tinct
