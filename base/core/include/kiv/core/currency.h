#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace kiv {

// An exact amount with four decimal places, within ±922337203685477.5807. An operation whose result lies
// outside that range raises ERangeError.
class TCurrency {
 public:
  static constexpr int64_t Scale = 10'000;

  constexpr TCurrency() = default;

  // From ten-thousandths: FromScaled(12'500) is 1.25.
  static constexpr TCurrency FromScaled(int64_t scaled) {
    TCurrency amount;
    amount.FScaled = scaled;
    return amount;
  }
  static TCurrency FromInteger(int64_t units);

  // Rounds to four places, with ties to even.
  static TCurrency FromFloat(long double value);

  // Reads a decimal number such as "-12.5" or "1.25e3" exactly; places beyond the fourth are rounded, with
  // ties to even. Parse raises EConvertError where TryParse returns false.
  static bool TryParse(std::string_view text, TCurrency& amount);
  static TCurrency Parse(std::string_view text);

  constexpr int64_t Scaled() const { return FScaled; }
  double ToDouble() const;

  // Exact, without trailing zeros: "12.5", "-0.0001", "3".
  std::string ToString() const;

  TCurrency& operator+=(TCurrency other);
  TCurrency& operator-=(TCurrency other);
  TCurrency& operator*=(int64_t factor);
  friend TCurrency operator+(TCurrency a, TCurrency b) { return a += b; }
  friend TCurrency operator-(TCurrency a, TCurrency b) { return a -= b; }
  friend TCurrency operator-(TCurrency a) { return TCurrency() - a; }
  friend TCurrency operator*(TCurrency a, int64_t factor) { return a *= factor; }
  constexpr auto operator<=>(const TCurrency&) const = default;

 private:
  int64_t FScaled = 0;
};

}  // namespace kiv
