/*
 * Adds PHP to the registry; a class added later under the same name would replace it.
 */
#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "php".
struct TPhpSyntaxHighlighter : TTableLanguage<TPhpSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool PhpHighlighterRegistered = Register<TPhpSyntaxHighlighter>();

}  // namespace tinct
