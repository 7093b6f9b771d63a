/*
 * Registers a Java highlighter as a side effect of including the header, through a static
 * initializer.
 */
#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "java".
struct TJavaSyntaxHighlighter : TTableLanguage<TJavaSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool JavaHighlighterRegistered = Register<TJavaSyntaxHighlighter>();

}  // namespace tinct
