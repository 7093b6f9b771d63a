#include <kiv/core/numbertext.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "decimal.h"

namespace kiv {
namespace {

constexpr int MaxDecimals = 17;

// Whether a number that is not zero is nearer to zero than 1 is.
bool IsBelowOne(const TDecimalText& number) {
  const size_t first = number.Whole.find_first_not_of('0');
  const int64_t digitsBeforePoint = first != std::string_view::npos
                                        ? static_cast<int64_t>(number.Whole.size() - first)
                                        : -static_cast<int64_t>(number.Fraction.find_first_not_of('0'));
  return digitsBeforePoint + number.Exponent <= 0;
}

}  // namespace

bool TryParseFloat(std::string_view text, double& value) {
  const std::optional<TDecimalText> number = SplitDecimal(text);
  if (!number) return false;
  if (text.starts_with('+')) text.remove_prefix(1);
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc()) return true;
  if (!IsBelowOne(*number)) return false;
  value = number->Negative ? -0.0 : 0.0;
  return true;
}

std::string FloatToText(double value) {
  char buffer[32];
  return {buffer, std::to_chars(buffer, std::end(buffer), value).ptr};
}

std::string FloatToDecimal(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  decimals = std::clamp(decimals, 0, MaxDecimals);
  char buffer[std::numeric_limits<double>::max_exponent10 + MaxDecimals + 3];
  std::string_view text(
      buffer, std::to_chars(buffer, std::end(buffer), value, std::chars_format::fixed, decimals).ptr);
  if (decimals > 0) text = text.substr(0, text.find_last_not_of('0') + 1);
  if (text.ends_with('.')) text.remove_suffix(1);
  return std::string(text == "-0" ? "0" : text);
}

}  // namespace kiv
