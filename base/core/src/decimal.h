#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kiv {

// The parts of a decimal number's text, such as "-12.50e3".
struct TDecimalText {
  bool Negative = false;
  std::string_view Whole;
  std::string_view Fraction;
  int64_t Exponent = 0;  // Saturated far beyond what any number can use.
};

// Nothing unless the whole text is such a number, with a digit before or after its point.
std::optional<TDecimalText> SplitDecimal(std::string_view text);

}  // namespace kiv
