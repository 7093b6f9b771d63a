// From a C++ type to its TTypeInfo.

#pragma once

#include <any>
#include <concepts>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

#include <kiv/core/arithmetic.h>
#include <kiv/core/currency.h>
#include <kiv/core/datetime.h>
#include <kiv/reflect/enumnames.h>
#include <kiv/reflect/typeinfo.h>
#include <kiv/reflect/valuetypes.h>
#include <kiv/reflect/variant.h>

namespace kiv {

// Classifies a C++ type at compile time and, on first request, builds the one TTypeInfo that
// describes it at run time. TypeOf calls NewTypeInfo once for each type; that picks the kind
// through KindOf and adds the range, element or holder details belonging to it. Whatever needs the
// static type is stored as a lambda that casts a void* back to T, so callers must pass the address
// of exactly that type. Sets and nullables call TypeOf again for their element or payload.
class TStream;

// Defined in reflect.h. It is declared here because AddHolder and NewTypeInfo take its address.
template <class T>
TClass ClassOf();

template <class T>
const TTypeInfo& TypeOf();

// A nullable declares its payload's type as TNullablePayload, and has HasValue(), Clear() and
// InitAndGetPtr(), which makes the payload present and returns its address.
template <class T>
concept NullableType = requires {
  typename T::TNullablePayload;
};

template <class T>
concept LazyType = std::is_class_v<T> && std::is_base_of_v<TLazyBase, T>;

namespace detail {

// What a member of type T holds: itself, or what it points to.
template <class T>
struct THeld : std::type_identity<T> {};
// Dropping const lets a pointer to a const object pass the conversion test to TObject* as well.
template <class T>
struct THeld<T*> : std::remove_cv<T> {};
template <class T>
struct THeld<std::unique_ptr<T>> : std::remove_cv<T> {};

// The class must be complete here. A pointer to a merely declared class does not convert, and its
// member would end up as tkOther.
template <class T>
concept HoldsObject = std::is_convertible_v<typename THeld<T>::type*, TObject*>;
template <class T>
concept HoldsStream = std::is_convertible_v<typename THeld<T>::type*, TStream*>;

template <class T>
constexpr TFloatType FloatTypeOf() {
  if (std::same_as<T, float>) return TFloatType::Single;
  if (std::same_as<T, double>) return TFloatType::Double;
  if (std::same_as<T, long double>) return TFloatType::Extended;
  if (std::same_as<T, TComp>) return TFloatType::Comp;
  if (std::same_as<T, TCurrency>) return TFloatType::Currency;
  if (std::same_as<T, TDateTime>) return TFloatType::DateTime;
  if (std::same_as<T, TDate>) return TFloatType::Date;
  if (std::same_as<T, TTime>) return TFloatType::Time;
  return TFloatType::None;
}

template <class T>
constexpr TTypeKind DeduceKind() {
  if (std::same_as<T, bool>) return tkBoolean;
  if (std::same_as<T, char>) return tkChar;
  if (std::same_as<T, char16_t>) return tkWideChar;
  // So uint32_t gives tkInteger, int64_t gives tkInt64 and uint64_t gives tkUInt64.
  if (PlainInteger<T>) return sizeof(T) <= 4 ? tkInteger : std::is_signed_v<T> ? tkInt64 : tkUInt64;
  if (std::is_enum_v<T>) return tkEnumeration;
  if (FloatTypeOf<T>() != TFloatType::None) return tkFloat;
  if (std::same_as<T, std::string>) return tkString;
  if (std::same_as<T, std::u16string>) return tkUnicodeString;
  if (std::same_as<T, TVariant>) return tkVariant;
  if (HoldsObject<T> || HoldsStream<T>) return tkClass;
  if (NullableType<T>) return tkNullable;
  if (LazyType<T>) return tkLazy;
  return std::is_aggregate_v<T> && std::is_class_v<T> ? tkRecord : tkOther;
}

template <class T>
inline constexpr TTypeKind KindOf = DeduceKind<T>();
template <size_t MaxLength>
inline constexpr TTypeKind KindOf<TShortString<MaxLength>> = tkShortString;
// TOrdinalSet has no room for a larger set.
template <class E, size_t Capacity>
inline constexpr TTypeKind KindOf<TSet<E, Capacity>> = Capacity <= MaxSetCapacity ? tkSet : tkOther;

// A container calls itself copyable even where its elements are not.
template <class T>
constexpr bool IsCopyable() {
  if constexpr (requires { typename T::value_type; }) {
    // Stops the recursion for a type that names itself as its value_type.
    if constexpr (!std::same_as<typename T::value_type, T>) {
      if (!IsCopyable<typename T::value_type>()) return false;
    }
  }
  return std::is_copy_constructible_v<T>;
}

template <class T>
bool SameValue(const T& a, const T& b) {
  if constexpr (NullableType<T>) {
    // An absent value equals only another absent one, so empty against 0 is false. Past this line
    // both are present, and InitAndGetPtr changes neither despite the const_cast.
    if (!a.HasValue() || !b.HasValue()) return a.HasValue() == b.HasValue();
    return SameValue(*const_cast<T&>(a).InitAndGetPtr(), *const_cast<T&>(b).InitAndGetPtr());
  } else if constexpr (KindOf<T> >= tkRecord && requires { a.empty(); }) {
    // Relies on tkRecord and tkOther being the last kinds. Two vectors that both hold 1 are
    // unequal here; two empty ones are equal.
    return a.empty() && b.empty();
  } else if constexpr (KindOf<T> == tkOther && requires { a == nullptr; }) {
    return a == nullptr && b == nullptr;
  } else if constexpr (KindOf<T> != tkOther && requires { a == b; }) {
    // For floating-point types this is the usual comparison, so a NaN differs even from its own
    // copy.
    return a == b;
  } else {
    return false;
  }
}

template <class T>
void AddValueOperations(TTypeInfo::TOperations& operations) {
  if constexpr (NullableType<T>) {
    operations.Reset = [](void* value) { static_cast<T*>(value)->Clear(); };
  } else if constexpr (std::is_default_constructible_v<T>) {
    operations.Reset = [](void* value) { *static_cast<T*>(value) = T(); };
  }
  operations.Copy = [](const void* value) { return std::make_any<T>(*static_cast<const T*>(value)); };
  // The any_cast demands exactly T and throws std::bad_any_cast for an empty copy or one of
  // another type, before anything is assigned.
  operations.Assign = [](void* value, const std::any& copy) {
    *static_cast<T*>(value) = std::any_cast<const T&>(copy);
  };
  operations.Equal = [](const std::any& a, const std::any& b) {
    return SameValue(std::any_cast<const T&>(a), std::any_cast<const T&>(b));
  };
}

template <class TOrdinal>
void AddRange(TTypeInfo& info) {
  info.Min = static_cast<int64_t>(std::numeric_limits<TOrdinal>::min());
  // A maximum is never negative, so the cast to uint64_t loses nothing. The one of uint64_t itself
  // is capped at INT64_MAX.
  info.Max = Saturate<int64_t>(static_cast<uint64_t>(std::numeric_limits<TOrdinal>::max()));
  info.IsSigned = std::is_signed_v<TOrdinal>;
}

template <class T>
bool IsA(const TObject* object) {
  return dynamic_cast<const T*>(object) != nullptr;
}

template <class T>
void AddHolder(TTypeInfo& info) {
  using TTarget = typename THeld<T>::type;
  info.IsPointer = std::is_pointer_v<T>;
  info.IsStream = !HoldsObject<T>;
  if constexpr (HoldsObject<T>) {
    // Only the address is taken. Calling ClassOf here could re-enter the initialization of a class
    // whose Describe is still running.
    info.Operations.Class = &ClassOf<TTarget>;
    info.Operations.CanHold = [](const TObject& object) { return IsA<TTarget>(&object); };
    info.Operations.Object = [](void* holder) -> TObject* {
      // An embedded object is its own target; otherwise the holder contains a plain or unique
      // pointer, which is followed.
      if constexpr (std::same_as<T, TTarget>) {
        return static_cast<T*>(holder);
      } else {
        return const_cast<TTarget*>(std::to_address(*static_cast<T*>(holder)));
      }
    };
  }
}

// The unnamed pointer only serves to deduce MaxLength. It is null and never read.
template <size_t MaxLength>
void AddShortString(TTypeInfo& info, TShortString<MaxLength>*) {
  info.Capacity = MaxLength;
  info.Operations.Inner = [](void* value) -> void* {
    // Writing through this pointer bypasses TShortString, so the writer must keep to Capacity
    // bytes itself.
    return const_cast<std::string*>(&static_cast<TShortString<MaxLength>*>(value)->Text());
  };
}

template <class E, size_t Capacity>
void AddSet(TTypeInfo& info, TSet<E, Capacity>*) {
  info.Element = &TypeOf<E>();
  // The smaller of the two limits: a highest ordinal of 4 in a TSet of 256 gives 5, while int
  // elements give 256. Adding 1 cannot overflow, since Max is below Capacity there.
  info.Capacity = info.Element->Max < static_cast<int64_t>(Capacity) ? info.Element->Max + 1 : Capacity;
}

// Narrows the range to the names.
void AddEnumNames(TTypeInfo& info, std::vector<TEnumName> names);

template <class T>
const TTypeInfo* NewTypeInfo() {
  constexpr TTypeKind Kind = KindOf<T>;
  // The initializers follow the order of the fields in TTypeInfo. Without a delete, the descriptor
  // stays usable while other statics are destroyed.
  auto& info = *new TTypeInfo{&typeid(T), Kind, FloatTypeOf<T>(), sizeof(T)};
  if constexpr (Kind == tkEnumeration) {
    // The full range must be set first, because AddEnumNames then narrows it.
    AddRange<std::underlying_type_t<T>>(info);
    AddEnumNames(info, EnumNames<T>());
  } else if constexpr (IsOrdinalKind(Kind)) {
    // A char counts as 0 to 255 even on platforms where it is signed.
    AddRange<std::conditional_t<Kind == tkChar, uint8_t, T>>(info);
  } else if constexpr (Kind == tkSet) {
    AddSet(info, static_cast<T*>(nullptr));
  } else if constexpr (Kind == tkShortString) {
    AddShortString(info, static_cast<T*>(nullptr));
  } else if constexpr (Kind == tkClass) {
    AddHolder<T>(info);
  } else if constexpr (Kind == tkNullable) {
    info.Element = &TypeOf<typename T::TNullablePayload>();
    info.Operations.HasValue = [](const void* value) { return static_cast<const T*>(value)->HasValue(); };
    info.Operations.Inner = [](void* value) -> void* { return static_cast<T*>(value)->InitAndGetPtr(); };
  } else if constexpr (Kind == tkLazy) {
    info.Operations.Class = &ClassOf<typename T::TLazyTarget>;
    info.Operations.Inner = [](void* value) -> void* {
      // The base may lie at another offset than T, so the cast has to happen before the type is
      // lost in void*.
      return static_cast<TLazyBase*>(static_cast<T*>(value));
    };
  }
  // Where this does not hold, Reset, Copy, Assign and Equal stay null, so callers must test them.
  // IsCopyable is needed too: a vector of std::unique_ptr claims to be assignable, but the lambdas
  // would not compile.
  if constexpr (Kind != tkClass && Kind != tkLazy && std::is_copy_assignable_v<T> && IsCopyable<T>()) {
    AddValueOperations<T>(info.Operations);
  }
  return &info;
}

}  // namespace detail

template <class T>
const TTypeInfo& TypeOf() {
  // Initialization of a local static is thread-safe and happens once, so every call for T returns
  // the same address.
  static const TTypeInfo* const info = detail::NewTypeInfo<T>();
  return *info;
}

}  // namespace kiv
