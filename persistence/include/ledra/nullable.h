// Two ways for a member to be NULL: a TNullable field, or a mark that the object keeps beside a property.

#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <kiv/core/stringmap.h>
#include <kiv/reflect/reflect.h>
#include <ledra/errors.h>

namespace ledra {

[[noreturn]] void RaiseNullValue(const std::type_info& payload);

// A T, or no value, which is how it starts. Describe it as a Field.
//
//   TNullable<int> age = 42;
//   if (age.HasValue()) Show(age.Value());
//   age = std::nullopt;
//
// It converts to T, and that raises EConvertError if there is no value. Beware of TNullable<bool>: `if (x)`
// reads the payload, while `!x` asks whether x is null. It compares only with std::nullopt.
template <class T>
class TNullable {
 public:
  using TNullablePayload = T;

  TNullable() = default;
  TNullable(std::nullopt_t) {}
  TNullable(std::nullptr_t) {}
  template <class U = T>
  requires(std::convertible_to<U, T> && !NullableType<std::remove_cvref_t<U>>) TNullable(U&& value)
      : FValue(std::forward<U>(value)), FHasValue(true) {}

  static TNullable Empty() { return {}; }

  bool HasValue() const { return FHasValue; }
  bool IsNull() const { return !FHasValue; }
  bool operator!() const { return !FHasValue; }

  const T& Value() const {
    if (!FHasValue) RaiseNullValue(typeid(T));
    return FValue;
  }
  operator const T&() const { return Value(); }
  T ValueOr(T fallback) const { return FHasValue ? FValue : fallback; }
  T ValueOrDefault() const { return ValueOr(T()); }

  // Returns whether there is a value to copy. Without one, a string is emptied and any other T left alone.
  bool Unpack(T& value) const {
    if (FHasValue || std::same_as<T, std::string>) value = ValueOrDefault();
    return FHasValue;
  }

  void SetValue(T value) {
    FValue = std::move(value);
    FHasValue = true;
  }

  // A value that comes into being this way is T().
  void SetHasValue(bool hasValue) {
    if (hasValue && !FHasValue) FValue = T();
    FHasValue = hasValue;
  }
  void Clear() { FHasValue = false; }

  // Makes the value present, to be written in place.
  T* InitAndGetPtr() {
    if (!FHasValue) SetValue(T());
    return &FValue;
  }

  bool operator==(std::nullopt_t) const { return !FHasValue; }
  template <class U>
  bool operator==(const U&) const = delete;

 private:
  T FValue{};
  bool FHasValue = false;
};

// An object that knows which of its properties are null. Every property of such a class is nullable, and
// assigning to one does not clear its mark.
class ILedraNullable {
 public:
  virtual ~ILedraNullable() = default;
  virtual bool IsNull(std::string_view propertyName) const = 0;
  virtual void SetNull(std::string_view propertyName) = 0;
  virtual void ClearNull(std::string_view propertyName) = 0;
};

// Keeps the marks by name, in any case.
class TLedraNullableObject : public TReflect<TLedraNullableObject, TPersistent>, public ILedraNullable {
 public:
  bool IsNull(std::string_view propertyName) const override;
  void SetNull(std::string_view propertyName) override;
  void ClearNull(std::string_view propertyName) override;

 private:
  TTextSet FNullNames;
};

}  // namespace ledra
