// The columns that text takes on a terminal: each extended grapheme cluster (UAX #29) counts by the East
// Asian Width (UAX #11) of its first code point. Including this header installs that measure as the hook.

#pragma once

#include <cstdint>
#include <string_view>

#include <kiv/terminal/widthhook.h>

namespace kiv {

// The width of East Asian ambiguous characters. A program for a CJK locale sets it to 2.
inline int AmbiguousDisplayWidth = 1;

// 0 for empty text. Controls, marks without a base and flags have width 1.
int ExtendedGraphemeClusterDisplayWidth(std::u16string_view cluster);

// A TStringDisplayWidthFunc that never cuts a cluster.
size_t GraphemeDisplayWidth(std::u16string_view text, int64_t maxWidth, int64_t& width);

int64_t StringDisplayWidth(std::u16string_view text);

// Makes GraphemeDisplayWidth the hook for as long as it lives. A later replacement is left alone.
class TGraphemeWidthHook {
 public:
  TGraphemeWidthHook() { StringDisplayWidthFunc = GraphemeDisplayWidth; }
  TGraphemeWidthHook(const TGraphemeWidthHook&) = delete;
  TGraphemeWidthHook& operator=(const TGraphemeWidthHook&) = delete;
  ~TGraphemeWidthHook() {
    if (StringDisplayWidthFunc == GraphemeDisplayWidth) StringDisplayWidthFunc = OldStringDisplayWidthFunc;
  }

  const TStringDisplayWidthFunc OldStringDisplayWidthFunc = StringDisplayWidthFunc;
};

inline const TGraphemeWidthHook InstalledGraphemeWidthHook;

}  // namespace kiv
