#include <kiv/core/currency.h>

#include <cmath>
#include <limits>

#include <kiv/core/arithmetic.h>
#include <kiv/core/errors.h>
#include <kiv/core/format.h>
#include <kiv/core/text.h>

#include "decimal.h"

namespace kiv {
namespace {

constexpr int Places = 4;

[[noreturn]] void RaiseOverflow() {
  throw ERangeError("The amount lies outside the range of a currency value");
}

// The integer nearest to `digits` times ten to the power of `shift`, with ties to even. False if it is too
// large.
bool TryScaleDigits(std::string_view digits, int64_t shift, uint64_t& result) {
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  const int64_t kept = std::ssize(digits) + shift;
  uint64_t value = 0;
  for (int64_t i = 0; i < kept && !digits.empty(); ++i) {
    const int digit = i < std::ssize(digits) ? digits[i] - '0' : 0;
    if (!TryMultiply(value, 10, value) || !TryAdd(value, digit, value)) return false;
  }

  bool roundsUp = false;
  if (kept >= 0 && kept < std::ssize(digits)) {
    const bool exactlyHalf = digits[kept] == '5' && digits.find_first_not_of('0', kept + 1) == digits.npos;
    roundsUp = exactlyHalf ? value % 2 == 1 : digits[kept] >= '5';
  }
  return TryAdd(value, roundsUp ? 1 : 0, result);
}

}  // namespace

TCurrency TCurrency::FromInteger(int64_t units) { return FromScaled(Scale) * units; }

TCurrency TCurrency::FromFloat(long double value) {
  const long double scaled = std::rint(value * Scale);
  if (!(scaled >= -0x1p63L && scaled < 0x1p63L)) RaiseOverflow();
  return FromScaled(static_cast<int64_t>(scaled));
}

bool TCurrency::TryParse(std::string_view text, TCurrency& amount) {
  const std::optional<TDecimalText> number = SplitDecimal(text);
  if (!number) return false;
  const int64_t shift = number->Exponent - std::ssize(number->Fraction) + Places;
  uint64_t magnitude = 0;
  return TryScaleDigits(Concat(number->Whole, number->Fraction), shift, magnitude) &&
         TryMultiply(magnitude, number->Negative ? -1 : 1, amount.FScaled);
}

TCurrency TCurrency::Parse(std::string_view text) {
  TCurrency amount;
  if (!TryParse(text, amount)) throw EConvertError(Format("\"%s\" is not a currency value", text));
  return amount;
}

double TCurrency::ToDouble() const { return static_cast<double>(FScaled) / Scale; }

std::string TCurrency::ToString() const {
  std::string text =
      Format("%s%d.%04d", FScaled < 0 ? "-" : "", std::abs(FScaled / Scale), std::abs(FScaled % Scale));
  text.erase(text.find_last_not_of('0') + 1);
  if (text.ends_with('.')) text.pop_back();
  return text;
}

TCurrency& TCurrency::operator+=(TCurrency other) {
  if (!TryAdd(FScaled, other.FScaled, FScaled)) RaiseOverflow();
  return *this;
}

TCurrency& TCurrency::operator-=(TCurrency other) {
  int64_t difference = 0;
  if (__builtin_sub_overflow(FScaled, other.FScaled, &difference)) RaiseOverflow();
  FScaled = difference;
  return *this;
}

TCurrency& TCurrency::operator*=(int64_t factor) {
  if (!TryMultiply(FScaled, factor, FScaled)) RaiseOverflow();
  return *this;
}

}  // namespace kiv
