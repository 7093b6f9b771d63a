#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <kiv/core/currency.h>
#include <kiv/core/datetime.h>
#include <kiv/core/errors.h>

namespace kiv {

// The numbers appear in messages and are fixed.
enum TVarType : uint16_t {
  varEmpty = 0,
  varNull = 1,
  varInt16 = 2,
  varInt32 = 3,
  varSingle = 4,
  varDouble = 5,
  varCurrency = 6,
  varDate = 7,
  varWideString = 8,
  varError = 10,
  varBoolean = 11,
  varInt8 = 16,
  varUInt8 = 17,
  varUInt16 = 18,
  varUInt32 = 19,
  varInt64 = 20,
  varUInt64 = 21,
  varString = 256,
  varUnicodeString = 258,
  varArray = 0x200C,  // The array flag, 0x2000, on the code of "any Variant".
};

// An integer type that is neither bool nor a character.
template <class T>
concept PlainInteger =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
    !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

// Reads "true" or "false" in any case, or a number, of which only zero is false.
bool TryParseBoolean(std::string_view text, bool& value);

// The indices of one dimension of an array: `Count` of them, from `Low` upwards.
struct TVarBound {
  int64_t Low = 0;
  size_t Count = 0;
  bool operator==(const TVarBound&) const = default;
};

struct TVarArray;

// One value of one of the types above. Threads may share a Variant that none of them assigns to.
//
//   TVariant nothing, null = nullptr, count = 3, list = TVariant::Array({1, "a"});
//   if (count.Is<int32_t>()) Use(count.As<std::string>());
//
// Equality is strict about the type: 1 differs from int64_t{1}, and "a" (varString) from the varWideString
// that it becomes by way of JSON. All three string types hold UTF-8.
class TVariant {
 public:
  TVariant() = default;
  TVariant(std::nullptr_t) : FType(varNull), FValue(nullptr) {}
  template <std::same_as<bool> T>
  TVariant(T value) : FType(varBoolean), FValue(value) {}
  template <PlainInteger T>
  TVariant(T value)
      : FType(CodeOf<T>()), FValue(std::conditional_t<CodeOf<T>() == varUInt64, uint64_t, int64_t>(value)) {}
  template <std::floating_point T>
  TVariant(T value) : FType(CodeOf<T>()), FValue(static_cast<double>(value)) {}
  TVariant(TCurrency value) : FType(varCurrency), FValue(value) {}
  TVariant(TDateTime value) : FType(varDate), FValue(value) {}
  TVariant(TDate value) : TVariant(TDateTime{value.Days}) {}
  TVariant(TTime value) : TVariant(TDateTime{value.Days}) {}

  // These give varString; a null pointer gives varNull.
  TVariant(std::string text) : FType(varString), FValue(std::move(text)) {}
  TVariant(std::string_view text) : TVariant(std::string(text)) {}
  TVariant(const char* text);

  // These give varUnicodeString.
  TVariant(std::u16string_view text);
  TVariant(const std::u16string& text) : TVariant(std::u16string_view(text)) {}
  TVariant(const char16_t* text);

  static TVariant WideString(std::string utf8);
  static TVariant UnicodeString(std::string utf8);

  // Stands for a value that could not be had.
  static TVariant Error(int32_t code);

  // An array of one dimension that counts from 0; or of any shape, with the last index running fastest.
  // Raises ERangeError if the elements do not fill the shape.
  static TVariant Array(std::vector<TVariant> elements);
  static TVariant Array(std::vector<TVarBound> bounds, std::vector<TVariant> elements);

  TVarType Type() const { return FType; }
  bool IsEmpty() const { return FType == varEmpty; }
  bool IsNull() const { return FType == varNull; }
  bool IsArray() const { return FType == varArray; }
  bool IsInteger() const {
    return FType == varInt16 || FType == varInt32 || (FType >= varInt8 && FType <= varUInt64);
  }
  bool IsString() const { return std::holds_alternative<std::string>(FValue); }

  // Whether it holds exactly a T. Is<std::string> covers all three string types.
  template <class T>
  bool Is() const {
    if constexpr (std::same_as<T, std::string>) {
      return IsString();
    } else {
      return FType == CodeOf<T>();
    }
  }

  // The value as a bool, an integer, a floating-point number, a std::string, a TCurrency or a TDateTime.
  // Numbers are rounded with ties to even, and text is parsed. Raises EConvertError for an empty, null, error
  // or array Variant, and for a value that T cannot hold.
  template <class T>
  T As() const;

  // Raises EConvertError for anything but an array.
  const TVarArray& AsArray() const;

  // Calls `visitor` with a std::monostate, std::nullptr_t, bool, int64_t (also the code of an error),
  // uint64_t, double, TCurrency, TDateTime, std::string or TVarArray.
  template <class TVisitor>
  decltype(auto) Visit(TVisitor&& visitor) const {
    return std::visit(
        [&]<class T>(const T& value) -> decltype(auto) {
          if constexpr (std::same_as<T, TSharedArray>) {
            return visitor(*value);
          } else {
            return visitor(value);
          }
        },
        FValue);
  }

  bool operator==(const TVariant& other) const;

 private:
  using TSharedArray = std::shared_ptr<const TVarArray>;

  template <class T>
  static constexpr TVarType CodeOf();

  bool ToBoolean() const;
  int64_t ToInteger(int64_t min, int64_t max) const;
  uint64_t ToUInt64() const;
  long double ToFloat() const;
  TCurrency ToCurrency() const;
  TDateTime ToDateTime() const;
  std::string ToText() const;
  [[noreturn]] void RaiseCannotConvert(std::string_view target) const;

  TVarType FType = varEmpty;
  std::variant<std::monostate, std::nullptr_t, bool, int64_t, uint64_t, double, TCurrency, TDateTime,
               std::string, TSharedArray>
      FValue;
};

struct TVarArray {
  std::vector<TVarBound> Bounds;
  std::vector<TVariant> Elements;
  bool operator==(const TVarArray&) const = default;
};

// For people to read: 3, "text", null, [1, 2].
std::ostream& operator<<(std::ostream& stream, const TVariant& value);

template <class T>
constexpr TVarType TVariant::CodeOf() {
  if constexpr (std::same_as<T, bool>) {
    return varBoolean;
  } else if constexpr (PlainInteger<T> && std::is_signed_v<T>) {
    return sizeof(T) == 1 ? varInt8 : sizeof(T) == 2 ? varInt16 : sizeof(T) == 4 ? varInt32 : varInt64;
  } else if constexpr (PlainInteger<T>) {
    return sizeof(T) == 1 ? varUInt8 : sizeof(T) == 2 ? varUInt16 : sizeof(T) == 4 ? varUInt32 : varUInt64;
  } else if constexpr (std::floating_point<T>) {
    return std::same_as<T, float> ? varSingle : varDouble;
  } else if constexpr (std::same_as<T, TCurrency>) {
    return varCurrency;
  } else {
    static_assert(std::same_as<T, TDateTime>, "A Variant cannot hold this type");
    return varDate;
  }
}

template <class T>
T TVariant::As() const {
  if constexpr (std::same_as<T, std::string>) {
    return ToText();
  } else if constexpr (std::same_as<T, bool>) {
    return ToBoolean();
  } else if constexpr (CodeOf<T>() == varUInt64) {
    return ToUInt64();
  } else if constexpr (PlainInteger<T>) {
    return static_cast<T>(ToInteger(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  } else if constexpr (std::floating_point<T>) {
    const long double value = ToFloat();
    const long double size = value < 0 ? -value : value;
    if (size > std::numeric_limits<T>::max() && size != std::numeric_limits<long double>::infinity()) {
      RaiseCannotConvert("a single-precision number");
    }
    return static_cast<T>(value);
  } else if constexpr (std::same_as<T, TCurrency>) {
    return ToCurrency();
  } else {
    return ToDateTime();
  }
}

}  // namespace kiv
