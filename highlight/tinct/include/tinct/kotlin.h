#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "kotlin", "kt".
struct TKotlinSyntaxHighlighter : TTableLanguage<TKotlinSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool KotlinHighlighterRegistered = Register<TKotlinSyntaxHighlighter>();

}  // namespace tinct
