// Describing a class, so that its members can be listed, read and written at run time.
//
//   class TOrder : public kiv::TReflect<TOrder, kiv::TPersistent> {
//    public:
//     static void Describe(kiv::TType<TOrder>& t) {
//       t.Property("Id", &TOrder::Id);
//       t.Property("Note", &TOrder::Note, &TOrder::SetNote).Stored(&TOrder::FHasNote);
//       t.Field("FAge", &TOrder::FAge);
//     }
//     ...
//
// Describe runs once, when the class is first asked for. A member that it leaves out does not exist.

#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <kiv/core/collection.h>
#include <kiv/core/component.h>
#include <kiv/core/object.h>
#include <kiv/core/stringlist.h>
#include <kiv/reflect/accessor.h>
#include <kiv/reflect/classinfo.h>
#include <kiv/reflect/typeof.h>

namespace kiv {

// Stands between the class T and its base, whose constructors it inherits.
template <class T, class TBase = TObject>
class TReflect : public TBase {
 public:
  using TDescribed = T;
  using TDescribedBase = TBase;
  using TBase::TBase;

  std::string ClassName() const override { return ClassOf(*this)->Name(); }
  TClass DescribedClass() const override { return ClassOf<T>(); }
};

// Further details of a member that has just been described.
template <class T>
class TMemberType {
 public:
  template <AttributeType... TAttributes>
  explicit TMemberType(TMember& member, TAttributes... attributes) : FMember(member) {
    FMember.FAttributes.Add(std::move(attributes)...);
  }

  // A property is published and a field private, unless this says otherwise.
  TMemberType& Visibility(TVisibilityClass visibility) {
    FMember.FVisibility = visibility;
    return *this;
  }

  // Says whether the property has a value worth storing: a bool data member, or a function of the object.
  template <class TGetter>
  TMemberType& Stored(TGetter getter) {
    static_assert(std::same_as<detail::TMemberValue<T, TGetter>, bool>, "Stored needs a bool");
    FMember.FStored.reset(new detail::TAccessor<T, TGetter>(getter));
    return *this;
  }

 private:
  TMember& FMember;
};

// What the Describe of a class T fills in.
template <class T>
class TType {
 public:
  explicit TType(TClassInfo& info) : FInfo(info) {}

  // In place of the name and the namespace that the class has in C++.
  void Name(std::string_view name) { FInfo.FName = name; }
  void Unit(std::string_view unit) { FInfo.FUnit = unit; }

  template <AttributeType... TAttributes>
  void Attributes(TAttributes... attributes) {
    FInfo.FAttributes.Add(std::move(attributes)...);
  }

  // A data member, or a getter alone.
  template <class TGetter, AttributeType... TAttributes>
  TMemberType<T> Property(std::string_view name, TGetter getter, TAttributes... attributes) {
    return Property(name, getter, detail::TNoSetter(), std::move(attributes)...);
  }

  // A getter and a setter: member functions, or functions whose first parameter is the object.
  template <class TGetter, class TSetter, AttributeType... TAttributes>
  requires(!AttributeType<TSetter>) TMemberType<T> Property(std::string_view name, TGetter getter,
                                                            TSetter setter, TAttributes... attributes) {
    using TValue = detail::TMemberValue<T, TGetter>;
    static_assert(!NullableType<TValue> && !LazyType<TValue>, "Use Field for a nullable or lazy member");
    const TTypeInfo& type = TypeOf<TValue>();
    return TMemberType<T>(
        FInfo.AddProperty(name, type, new detail::TAccessor<T, TGetter, TSetter>(getter, setter)),
        std::move(attributes)...);
  }

  template <class TValue, class TOwner, AttributeType... TAttributes>
  requires std::is_object_v<TValue> TMemberType<T> Field(std::string_view name, TValue TOwner::*field,
                                                         TAttributes... attributes) {
    const TTypeInfo& type = TypeOf<std::remove_const_t<TValue>>();
    return TMemberType<T>(FInfo.AddField(name, type, new detail::TAccessor<T, TValue TOwner::*>(field)),
                          std::move(attributes)...);
  }

  // A function without parameters that returns a std::unique_ptr<T>. Descendants do not inherit it.
  template <class TFunction>
  requires std::is_invocable_r_v<std::unique_ptr<T>, TFunction>
  void Constructor(std::string_view name, TFunction create) {
    FInfo.FConstructors.push_back({std::string(name), create});
  }

 private:
  TClassInfo& FInfo;
};

namespace detail {

template <class T>
concept HasOwnReflect = std::same_as<typename T::TDescribed, T>;

template <class T>
concept HasOwnDescribe = requires(TType<T>& type) {
  T::Describe(type);
};

template <class T>
constexpr auto CreatorOf() -> TObject* (*)(TComponent*) {
  if constexpr (std::derived_from<T, TComponent> && requires(TComponent * owner) { new T(owner); }) {
    return [](TComponent* owner) -> TObject* { return new T(owner); };
  } else if constexpr (requires { new T(); }) {
    return [](TComponent*) -> TObject* { return new T(); };
  } else {
    return nullptr;
  }
}

template <class T>
inline constexpr TClassOperations OperationsOf{CreatorOf<T>(), [] { throw static_cast<T*>(nullptr); }};

// The first of the candidates that T descends from.
template <class T, class TCandidate, class... TRest>
TClass FirstAncestor() {
  if constexpr (std::derived_from<T, TCandidate> && !std::same_as<T, TCandidate>) {
    return ClassOf<TCandidate>();
  } else if constexpr (sizeof...(TRest) > 0) {
    return FirstAncestor<T, TRest...>();
  } else {
    return nullptr;
  }
}

// The classes of kiv::core, each before its ancestors.
template <template <class...> class TList>
using TCoreClasses =
    TList<TStringList, TStrings, TCollection, TCollectionItem, TComponent, TPersistent, TObject>;

template <class... TCandidates>
struct TAncestors {
  template <class T>
  static TClass Of() {
    return FirstAncestor<T, TCandidates...>();
  }
};

template <class T>
TClass NewClassInfo() {
  if constexpr (HasOwnReflect<T>) {
    auto info =
        std::make_unique<TClassInfo>(typeid(T), ClassOf<typename T::TDescribedBase>(), &OperationsOf<T>);
    if constexpr (HasOwnDescribe<T>) {
      TType<T> type(*info);
      T::Describe(type);
    }
    return info.release();
  } else if constexpr (requires { typename T::TDescribed; }) {
    return UndescribedClass(typeid(T), ClassOf<typename T::TDescribed>(), &OperationsOf<T>);
  } else {
    return UndescribedClass(typeid(T), TCoreClasses<TAncestors>::Of<T>(), &OperationsOf<T>);
  }
}

}  // namespace detail

// The descriptor of any descendant of TObject. Any thread may call it, but not the Describe of T itself.
template <class T>
TClass ClassOf() {
  static_assert(std::derived_from<T, TObject>, "Only descendants of TObject have a class descriptor");
  static_assert(detail::HasOwnReflect<T> || !detail::HasOwnDescribe<T>,
                "A class with a Describe must derive from TReflect<itself, its base>");
  static const TClass info = detail::NewClassInfo<T>();
  return info;
}

template <class T>
void RegisterClass() {
  RegisterClass(ClassOf<T>());
}

}  // namespace kiv
