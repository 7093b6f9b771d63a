// Numbers to text and back, whatever the locale. For an integer's text, use std::to_string.

#pragma once

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

namespace kiv {

// Reads a text that is, as a whole, an optional sign and digits of `base`, and whose value fits T.
template <std::integral T>
bool TryParseInt(std::string_view text, T& value, int base = 10) {
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  T parsed{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

// The decimal integer in `text`, or `fallback` where TryParseInt fails.
template <std::integral T>
T ParseIntOr(std::string_view text, T fallback) {
  TryParseInt(text, fallback);
  return fallback;
}

// Reads a text that is, as a whole, a decimal number such as "-1", ".5" or "2.5e+3", correctly rounded. One
// that is too small for a double gives zero; one that is too large fails, as do "inf" and "nan".
bool TryParseFloat(std::string_view text, double& value);

// The shortest text that reads back as the same value: "0.1", "3", "1e+100".
std::string FloatToText(double value);

// The value rounded to at most `decimals` (0 to 17) places, without an exponent, trailing zeros or a negative
// zero. NaN and the infinities give "0".
std::string FloatToDecimal(double value, int decimals);

}  // namespace kiv
