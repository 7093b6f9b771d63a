/*
 * Looks for UTF-8 in LANG alone, spelled with or without its hyphen.
 */
#include <kiv/terminal/consolelocale.h>

#include <kiv/core/text.h>

#include "posixio.h"

namespace kiv {

bool UTF8Enabled() {
  const std::string language = EnvVar("LANG");
  return ContainsText(language, ".UTF-8") || ContainsText(language, ".UTF8");
}

}  // namespace kiv
