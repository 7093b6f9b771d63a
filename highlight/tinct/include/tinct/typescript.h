#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "typescript", "ts", "tsx".
struct TTypeScriptSyntaxHighlighter : TTableLanguage<TTypeScriptSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool TypeScriptHighlighterRegistered = Register<TTypeScriptSyntaxHighlighter>();

}  // namespace tinct
