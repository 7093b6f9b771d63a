/*
 * Makes Oberon source highlightable by the language's name; the class itself declares only
 * Describe.
 */
#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "oberon".
struct TOberonSyntaxHighlighter : TTableLanguage<TOberonSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool OberonHighlighterRegistered = Register<TOberonSyntaxHighlighter>();

}  // namespace tinct
