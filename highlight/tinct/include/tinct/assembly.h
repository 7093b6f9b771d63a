#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "asm", "nasm", "gas", "x86", "arm".
struct TAssemblySyntaxHighlighter : TTableLanguage<TAssemblySyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool AssemblyHighlighterRegistered = Register<TAssemblySyntaxHighlighter>();

}  // namespace tinct
