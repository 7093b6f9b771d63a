#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "ruby", "rb".
struct TRubySyntaxHighlighter : TTableLanguage<TRubySyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool RubyHighlighterRegistered = Register<TRubySyntaxHighlighter>();

}  // namespace tinct
