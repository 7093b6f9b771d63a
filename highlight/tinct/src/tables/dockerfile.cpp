/*
 * Lists Dockerfile instructions as keywords, in any letter case, and leaves the list of types
 * empty.
 */
#include <tinct/dockerfile.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "add arg cmd copy entrypoint env expose from healthcheck label maintainer onbuild run shell "
    "stopsignal user volume workdir";

}  // namespace

TLanguageDescription TDockerSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("dockerfile", Keywords, "");
  language.CaseSensitive = false;
  language.Flavor = lfDocker;
  language.Numbers = {.Exponent = false};
  // Elsewhere in a line the number sign is ordinary text, as in RUN echo a#b.
  language.Comments = {{.Open = "#", .AtLineStart = true}};
  // Single quotes take a backslash literally.
  language.Strings = {
      {.Open = "\"", .Close = "\"", .Escape = '\\'},
      {.Open = "'", .Close = "'"},
  };
  return language;
}

}  // namespace tinct
