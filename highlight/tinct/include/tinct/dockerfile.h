/*
 * Adds a Dockerfile highlighter to the registry, where an object is made only when Create is
 * called.
 */
#pragma once

#include <tinct/table.h>

namespace tinct {

// Registered as "dockerfile".
struct TDockerSyntaxHighlighter : TTableLanguage<TDockerSyntaxHighlighter> {
  static TLanguageDescription Describe();
};

inline const bool DockerHighlighterRegistered = Register<TDockerSyntaxHighlighter>();

}  // namespace tinct
