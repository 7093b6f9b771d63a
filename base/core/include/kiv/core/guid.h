#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace kiv {

// A globally unique identifier (RFC 9562).
struct TGuid {
  std::array<uint8_t, 16> Bytes{};  // In the order of the text.

  // A new one of version 4. Raises EError if the random source fails.
  static TGuid Random();

  // Reads what ToString writes, in either case, with or without the braces.
  static bool TryParse(std::string_view text, TGuid& guid);

  // "{0F8FAD5B-D9CB-469F-A165-70867728950E}"
  std::string ToString() const;

  auto operator<=>(const TGuid&) const = default;
};

}  // namespace kiv
