/*
 * Gives TOML its description for the shared table lexer and registers the highlighter during
 * static initialization.
 */
#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "toml".
struct TTomlSyntaxHighlighter : TTableLanguage<TTomlSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool TomlHighlighterRegistered = Register<TTomlSyntaxHighlighter>();

}  // namespace tinct
