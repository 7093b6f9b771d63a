/*
 * Supplies Zig's description to the shared table lexer and registers the highlighter during static
 * initialization.
 */
#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "zig".
struct TZigSyntaxHighlighter : TTableLanguage<TZigSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool ZigHighlighterRegistered = Register<TZigSyntaxHighlighter>();

}  // namespace tinct
