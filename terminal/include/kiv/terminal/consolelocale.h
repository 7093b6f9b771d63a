#pragma once

namespace kiv {

// Whether the environment variable LANG names a UTF-8 locale. LC_ALL and LC_CTYPE are not consulted.
bool UTF8Enabled();

}  // namespace kiv
