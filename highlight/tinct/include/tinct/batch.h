#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "batch", "bat", "cmd".
struct TBatchSyntaxHighlighter : TTableLanguage<TBatchSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool BatchHighlighterRegistered = Register<TBatchSyntaxHighlighter>();

}  // namespace tinct
