/*
 * Classifies code points by their ICU general category, folds case, and derives ids from the texts
 * of headings.
 */
#include "unicode.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

#include <kiv/core/text.h>
#include <kiv/core/unicode.h>
#include <quill/utils.h>

#include "syntax.h"

namespace quill {
namespace {

bool IsIn(char32_t c, uint32_t categories) {
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & categories) != 0;
}

}  // namespace

// ASCII spares the look-up: its space is its only separator, and each of its 32 punctuation characters is
// punctuation or a symbol.
bool IsUnicodeWhitespace(char32_t c) {
  if (c < 0x80) return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
  // Only space separators count, so U+00A0 is whitespace but the line separator U+2028 is not.
  return IsIn(c, U_GC_ZS_MASK);
}

bool IsUnicodePunctuation(char32_t c) {
  if (c < 0x80) return IsAsciiPunctuation(static_cast<char>(c));
  return IsIn(c, U_GC_P_MASK | U_GC_S_MASK);
}

std::string FoldCase(std::string_view text) {
  if (std::ranges::all_of(text, [](unsigned char c) { return c < 0x80; })) return kiv::LowerCase(text);
  std::string folded;
  // Full folding may change the length of the text: "Straße" becomes "strasse".
  icu::UnicodeString::fromUTF8(text).foldCase().toUTF8String(folded);
  return folded;
}

std::string HeadingTextToID(std::string_view text) {
  text = TrimWhitespace(text);
  std::string id;
  for (size_t position = 0; position < text.size();) {
    // The call moves the position on. Each blank becomes a "-", and punctuation other than "-" and
    // "_" vanishes: "Hello, World" gives "hello-world", "a - b" gives "a---b", and "?!" an empty
    // id.
    const char32_t c = kiv::NextCodePoint(text, position);
    if (IsUnicodeWhitespace(c)) id += '-';
    if (c == '-' || c == '_' || IsIn(c, U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK))
      kiv::AppendUtf8(id, u_tolower(static_cast<UChar32>(c)));
  }
  return id;
}

}  // namespace quill
