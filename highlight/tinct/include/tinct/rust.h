#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "rust", "rs".
struct TRustSyntaxHighlighter : TTableLanguage<TRustSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool RustHighlighterRegistered = Register<TRustSyntaxHighlighter>();

}  // namespace tinct
