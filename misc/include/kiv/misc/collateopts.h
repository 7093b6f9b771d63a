// What the options of a string comparison stand on. Characters are UTF-16 code units; one that a fold does
// not know stays.

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include <kiv/core/text.h>  // For IsAsciiDigit.

namespace kiv {

// The full-width forms of U+FF61 to U+FF9F.
extern const std::array<char16_t, 63> HalfWidthKana;

// To ignore width: full-width Latin, signs and the ideographic space become narrow, half-width kana wide.
char16_t NormalWidthChar(char16_t c);

// To ignore the kind of kana: katakana become hiragana.
char16_t HiraganaChar(char16_t c);

// To ignore strokes: Ø, Đ, Ħ and Ł lose theirs, in either case.
char16_t StrokelessChar(char16_t c);

// Negative, zero or positive.
using TStringCollateFunc = std::function<int64_t(std::u16string_view a, std::u16string_view b)>;

// Orders runs of digits, of any length, by their value, so that "v9" comes before "v10", and everything else
// by `collate`. That also decides between texts that differ only in leading zeros.
int64_t CompareDigitsAsNumbers(std::u16string_view a, std::u16string_view b,
                               const TStringCollateFunc& collate);

}  // namespace kiv
