/*
 * Measures UTF-16 text in terminal columns, one grapheme cluster at a time. GraphemeDisplayWidth
 * walks the boundaries found by an ICU iterator and adds up the clusters' widths;
 * StringDisplayWidth is the same walk without a limit. A cluster's width comes from its first code
 * point alone, so marks that follow it add no columns.
 */
#include <kiv/terminal/cellwidth.h>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <string>

#include <kiv/core/handle.h>
#include <kiv/core/unicode.h>
#include <kiv/terminal/errors.h>

namespace kiv {
namespace {

// The calling thread's iterator, at the start of `text`. Opening one is slow.
UBreakIterator* ClustersOf(std::u16string_view text) {
  if (!std::in_range<int32_t>(text.size())) throw ETerminal("The text is too long to be measured");
  // Each thread opens one iterator and then only gives it new text, which ends any earlier walk.
  // ICU refers to the text instead of copying it, so the characters must stay in place during the
  // walk.
  thread_local THandle<UBreakIterator, ubrk_close> clusters;
  UErrorCode status = U_ZERO_ERROR;
  if (!clusters) clusters.reset(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
  if (clusters) ubrk_setText(clusters.get(), text.data(), static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) throw ETerminal(std::string("Cannot segment text: ") + u_errorName(status));
  return clusters.get();
}

}  // namespace

int ExtendedGraphemeClusterDisplayWidth(std::u16string_view cluster) {
  if (cluster.empty()) return 0;
  size_t next = 0;
  const char32_t decoded = NextCodePoint(cluster, next);
  const char32_t first = next == 1 ? cluster[0] : decoded;  // A lone surrogate is neutral; U+FFFD is not.
  switch (u_getIntPropertyValue(static_cast<UChar32>(first), UCHAR_EAST_ASIAN_WIDTH)) {
    case U_EA_AMBIGUOUS:
      return AmbiguousDisplayWidth;
    case U_EA_FULLWIDTH:
    case U_EA_WIDE:
      return 2;
    default:
      return 1;
  }
}

size_t GraphemeDisplayWidth(std::u16string_view text, int64_t maxWidth, int64_t& width) {
  width = 0;
  UBreakIterator* clusters = text.size() > 1 ? ClustersOf(text) : nullptr;
  size_t fitting = 0;
  while (fitting < text.size()) {
    const size_t end = clusters ? ubrk_next(clusters) : 1;
    const int columns = ExtendedGraphemeClusterDisplayWidth(text.substr(fitting, end - fitting));
    // A cluster is taken whole or not at all: for two wide characters and a maxWidth of 3, the
    // second would make 4, so width stays 2 and only the first is counted as fitting.
    if (maxWidth >= 0 && width + columns > maxWidth) break;
    width += columns;
    fitting = end;
  }
  return fitting;
}

int64_t StringDisplayWidth(std::u16string_view text) {
  int64_t width = 0;
  GraphemeDisplayWidth(text, -1, width);
  return width;
}

}  // namespace kiv
