#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "basic", "vb", "freebasic".
struct TBasicSyntaxHighlighter : TTableLanguage<TBasicSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool BasicHighlighterRegistered = Register<TBasicSyntaxHighlighter>();

}  // namespace tinct
