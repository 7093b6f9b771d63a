// Two types of members that the language and kiv::core lack.

#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <kiv/core/errors.h>

namespace kiv {

// A 64-bit integer that counts among the floating-point kinds.
struct TComp {
  int64_t Value = 0;
  auto operator<=>(const TComp&) const = default;
};

// Text of at most MaxLength bytes. Longer text raises EConvertError.
template <size_t MaxLength = 255>
class TShortString {
 public:
  TShortString() = default;
  TShortString(const char* text) : TShortString(std::string_view(text)) {}
  TShortString(std::string_view text) : FText(text) {
    if (text.size() > MaxLength) throw EConvertError("The text is too long for its short string");
  }

  const std::string& Text() const { return FText; }
  auto operator<=>(const TShortString&) const = default;

 private:
  std::string FText;
};

}  // namespace kiv
