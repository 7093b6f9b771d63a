/*
 * Registers one PowerShell class under two names, so that a lookup of either finds it.
 */
#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "powershell", "ps1".
struct TPowerShellSyntaxHighlighter : TTableLanguage<TPowerShellSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool PowerShellHighlighterRegistered = Register<TPowerShellSyntaxHighlighter>();

}  // namespace tinct
