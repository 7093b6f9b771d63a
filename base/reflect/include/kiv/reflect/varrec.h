#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

#include <kiv/core/object.h>
#include <kiv/reflect/variant.h>

namespace kiv {

// The numbers appear in messages and are fixed.
enum TVarRecKind : uint8_t { vtValue = 0, vtPointer = 5, vtObject = 7, vtClass = 8, vtInterface = 14 };

// One element of a list of mixed arguments, such as {"id", 7, "name", name}: whatever a TVariant holds, a
// character (as a string), or a pointer, of which only the kind is kept.
struct TVarRec {
  template <std::convertible_to<TVariant> T>
  TVarRec(T&& value) : Value(std::forward<T>(value)) {}
  template <std::same_as<char> T>
  TVarRec(T c) : Value(std::string(1, c)) {}
  template <std::same_as<char16_t> T>
  TVarRec(T c) : Value(std::u16string(1, c)) {}

  template <class T>
  requires(!std::convertible_to<T*, TVariant>) TVarRec(T*) {
    if constexpr (std::same_as<std::remove_cv_t<T>, TClassInfo>) {
      Kind = vtClass;
    } else if constexpr (std::convertible_to<T*, const TObject*>) {
      Kind = vtObject;
    } else {
      Kind = std::is_abstract_v<T> ? vtInterface : vtPointer;
    }
  }

  TVarRecKind Kind = vtValue;
  TVariant Value;  // Empty for the other kinds.
};

using TVarRecList = std::initializer_list<TVarRec>;

}  // namespace kiv
