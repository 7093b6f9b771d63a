/*
 * Registers Lua at start-up; the constant is there so that its initializer calls Register.
 */
#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "lua".
struct TLuaSyntaxHighlighter : TTableLanguage<TLuaSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool LuaHighlighterRegistered = Register<TLuaSyntaxHighlighter>();

}  // namespace tinct
