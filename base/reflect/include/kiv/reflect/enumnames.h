// The names of an enumeration's values.
//
// Those from 0 to 255 are found by themselves, if the enumeration is an `enum class` or has a fixed
// underlying type. For any other, or to store other names, declare this beside the enumeration:
//
//   inline void Describe(kiv::TEnumType<TStatus>& t) { t.Value("ok", stOk).Value("missing", stMissing); }

#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <kiv/core/text.h>
#include <kiv/reflect/typeinfo.h>

namespace kiv {

template <class E>
class TEnumType {
 public:
  explicit TEnumType(std::vector<TEnumName>& names) : FNames(names) {}

  TEnumType& Value(std::string_view name, E value) {
    FNames.push_back({static_cast<int64_t>(value), std::string(name)});
    return *this;
  }

 private:
  std::vector<TEnumName>& FNames;
};

namespace detail {

// The compiler ends a signature with "V = shop::TStatus::Paid]", or for a value without a name with
// "V = (shop::TStatus)3]".
constexpr std::string_view TrailingName(std::string_view signature) {
  signature.remove_suffix(1);
  size_t start = signature.size();
  const auto inName = [](unsigned char c) { return IsAsciiAlnum(c) || c == '_' || c >= 0x80; };
  while (inName(signature[start - 1])) --start;
  const std::string_view name = signature.substr(start);
  return name.empty() || IsAsciiDigit(name[0]) ? std::string_view() : name;
}

template <auto V>
constexpr const char* Signature() {
  return __PRETTY_FUNCTION__;
}

template <class E, size_t... Ordinals>
constexpr std::array<std::string_view, sizeof...(Ordinals)> FindEnumNames(std::index_sequence<Ordinals...>) {
  return {TrailingName(Signature<static_cast<E>(Ordinals)>())...};
}

template <class E>
std::vector<TEnumName> EnumNames() {
  using TOrdinal = std::underlying_type_t<E>;
  std::vector<TEnumName> names;
  if constexpr (requires(TEnumType<E> & type) { Describe(type); }) {
    TEnumType<E> type(names);
    Describe(type);
  } else if constexpr (requires { E{TOrdinal{}}; }) {
    constexpr uint64_t Highest = std::numeric_limits<TOrdinal>::max();
    static constexpr auto Found =
        FindEnumNames<E>(std::make_index_sequence<(Highest < 255 ? Highest : 255) + 1>());
    for (size_t i = 0; i < Found.size(); ++i) {
      if (!Found[i].empty()) names.push_back({static_cast<int64_t>(i), std::string(Found[i])});
    }
  }
  return names;
}

}  // namespace detail
}  // namespace kiv
