#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "perl", "pl".
struct TPerlSyntaxHighlighter : TTableLanguage<TPerlSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool PerlHighlighterRegistered = Register<TPerlSyntaxHighlighter>();

}  // namespace tinct
