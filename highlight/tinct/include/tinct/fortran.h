/*
 * Lets Fortran source be highlighted through the registry, with Describe supplying what is
 * particular to the language.
 */
#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "fortran".
struct TFortranSyntaxHighlighter : TTableLanguage<TFortranSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool FortranHighlighterRegistered = Register<TFortranSyntaxHighlighter>();

}  // namespace tinct
