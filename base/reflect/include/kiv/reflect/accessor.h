// The thin typed shell behind TMember. Nothing here is for direct use.

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <kiv/reflect/member.h>
#include <kiv/reflect/typeof.h>

namespace kiv::detail {

// Marks the lack of a setter by its type, so the choice is made at compile time and takes no room
// in the accessor.
struct TNoSetter {};

template <class T, class TGetter>
using TGetterValue = std::remove_cvref_t<std::invoke_result_t<const TGetter&, T&>>;

// The type of the member that TGetter reads from a T.
template <class T, class TGetter>
using TMemberValue = std::conditional_t<std::same_as<TGetterValue<T, TGetter>, std::string_view> &&
                                            !std::is_member_object_pointer_v<TGetter>,
                                        std::string, TGetterValue<T, TGetter>>;

// TGetter is a pointer to a data member, or a function of the object.
template <class T, class TGetter, class TSetter = TNoSetter>
class TAccessor final : public IAccessor {
 public:
  explicit TAccessor(TGetter getter, TSetter setter = {})
      : FGetter(std::move(getter)), FSetter(std::move(setter)) {}

  bool IsWritable() const override { return InPlace || HasSetter; }

  void Read(TObject& object, TValueVisitor visitor) const override {
    if constexpr (std::is_lvalue_reference_v<TResult> && std::same_as<TValue, std::remove_cvref_t<TResult>>) {
      // The visitor gets the address of the value itself. The cast removes const only to fit the
      // visitor's type; a visitor that changes the value must come through Write.
      visitor(const_cast<TValue*>(std::addressof(std::invoke(FGetter, static_cast<T&>(object)))));
    } else {
      static_assert(!HoldsObject<TValue> || std::is_pointer_v<TValue>,
                    "A getter must return an object by reference or by plain pointer");
      // The getter made a new value, which lives only during the visit. A function that returns a
      // string_view has its text copied into a std::string here.
      TValue value(std::invoke(FGetter, static_cast<T&>(object)));
      visitor(&value);
    }
  }

  // A plain data member is changed in place. With a setter, the visitor fills a fresh default
  // value, not the current one, and the setter receives it. Otherwise nothing happens; object
  // types with a setter go through Hand.
  void Write([[maybe_unused]] TObject& object, [[maybe_unused]] TValueVisitor visitor) const override {
    if constexpr (InPlace) {
      Read(object, visitor);
    } else if constexpr (HasSetter && KindOf<TValue> != tkClass && std::is_default_constructible_v<TValue>) {
      TValue value{};
      visitor(&value);
      std::invoke(FSetter, static_cast<T&>(object), std::move(value));
    }
  }

  void Hand([[maybe_unused]] TObject& object,
            [[maybe_unused]] std::unique_ptr<TObject>& value) const override {
    if constexpr (HoldsObject<TValue>) {
      using TTarget = typename THeld<TValue>::type;
      auto& self = static_cast<T&>(object);
      // The cast is unchecked, so the caller must have made sure that `value` holds a TTarget or
      // is null.
      auto* target = static_cast<TTarget*>(value.get());
      // The order decides ownership. A target that takes a unique_ptr empties `value`; one that
      // takes a plain pointer leaves `value` owning the object, and the caller must settle who
      // keeps it. A setter that takes the object itself gets a reference, which needs a `value`
      // that is not null.
      if constexpr (Takes<std::unique_ptr<TTarget>>()) {
        Put(self, std::unique_ptr<TTarget>(static_cast<TTarget*>(value.release())));
      } else if constexpr (Takes<TTarget*>()) {
        Put(self, target);
      } else if constexpr (HasSetter) {
        Put(self, *target);
      }
    }
  }

 private:
  using TResult = std::invoke_result_t<const TGetter&, T&>;
  using TValue = TMemberValue<T, TGetter>;
  static constexpr bool HasSetter = !std::same_as<TSetter, TNoSetter>;
  // A data member with a setter is not in place, so writes cannot bypass the setter; const members
  // are excluded too.
  static constexpr bool InPlace = std::is_member_object_pointer_v<TGetter> && !HasSetter &&
                                  !std::is_const_v<std::remove_reference_t<TResult>>;

  // Asks whether the very assignment or setter call that Put makes would compile, so both must
  // branch alike.
  template <class TArgument>
  static constexpr bool Takes() {
    return InPlace ? std::is_assignable_v<TResult, TArgument>
                   : std::is_invocable_v<const TSetter&, T&, TArgument>;
  }

  template <class TArgument>
  void Put(T& self, TArgument&& argument) const {
    if constexpr (InPlace) {
      self.*FGetter = std::forward<TArgument>(argument);
    } else {
      std::invoke(FSetter, self, std::forward<TArgument>(argument));
    }
  }

  TGetter FGetter;
  [[no_unique_address]] TSetter FSetter;
};

}  // namespace kiv::detail
