/*
 * Registers a D highlighter during start-up, once however many sources include the header.
 */
#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "d".
struct TDSyntaxHighlighter : TTableLanguage<TDSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool DHighlighterRegistered = Register<TDSyntaxHighlighter>();

}  // namespace tinct
