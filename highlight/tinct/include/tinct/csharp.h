#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "csharp", "cs", "c#".
struct TCSharpSyntaxHighlighter : TTableLanguage<TCSharpSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool CSharpHighlighterRegistered = Register<TCSharpSyntaxHighlighter>();

}  // namespace tinct
