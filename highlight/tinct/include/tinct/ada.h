/*
 * Makes Ada available by name in the registry; GetLanguages, which Register calls, is inherited.
 */
#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "ada".
struct TAdaSyntaxHighlighter : TTableLanguage<TAdaSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool AdaHighlighterRegistered = Register<TAdaSyntaxHighlighter>();

}  // namespace tinct
