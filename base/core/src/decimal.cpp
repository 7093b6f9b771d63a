#include "decimal.h"

#include <algorithm>

#include <kiv/core/text.h>

namespace kiv {
namespace {

constexpr int64_t MaxExponent = int64_t{1} << 48;

// Takes a sign off the text and returns whether it was a minus.
bool TakeSign(std::string_view& text) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  return negative;
}

std::string_view TakeDigits(std::string_view& text) {
  const std::string_view digits(text.begin(), std::ranges::find_if_not(text, IsAsciiDigit));
  text.remove_prefix(digits.size());
  return digits;
}

}  // namespace

std::optional<TDecimalText> SplitDecimal(std::string_view text) {
  TDecimalText number;
  number.Negative = TakeSign(text);
  number.Whole = TakeDigits(text);
  if (text.starts_with('.')) {
    text.remove_prefix(1);
    number.Fraction = TakeDigits(text);
  }
  if (number.Whole.empty() && number.Fraction.empty()) return std::nullopt;

  if (StartsWithText(text, "e")) {
    text.remove_prefix(1);
    const bool negative = TakeSign(text);
    const std::string_view digits = TakeDigits(text);
    if (digits.empty()) return std::nullopt;
    for (const char digit : digits)
      number.Exponent = std::min(number.Exponent * 10 + (digit - '0'), MaxExponent);
    if (negative) number.Exponent = -number.Exponent;
  }
  if (!text.empty()) return std::nullopt;
  return number;
}

}  // namespace kiv
