// Classes at run time. <kiv/reflect/reflect.h> says how to describe one, and has ClassOf<T>().

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <kiv/core/object.h>
#include <kiv/reflect/attribute.h>
#include <kiv/reflect/member.h>
#include <kiv/reflect/typeinfo.h>

namespace kiv {

class TComponent;

// A way to create an object, which its class has described.
struct TConstructor {
  std::string Name;
  std::function<std::unique_ptr<TObject>()> Create;
};

namespace detail {

// What only code that knows the C++ type can do.
struct TClassOperations {
  TObject* (*Create)(TComponent* owner);  // Null if there is no suitable constructor.
  void (*ThrowNullPointer)();
};

// The descriptor of a class that has no TReflect of its own. `operations` may be null.
TClass UndescribedClass(const std::type_info& id, TClass parent, const TClassOperations* operations);

}  // namespace detail

// The descriptor of a class. It lives as long as the program, and threads may share it.
class TClassInfo {
 public:
  TClassInfo(const std::type_info& id, TClass parent, const detail::TClassOperations* operations);
  ~TClassInfo();

  // For shop::billing::TOrder: "TOrder", "shop.billing" and "shop.billing.TOrder".
  const std::string& Name() const { return FName; }
  const std::string& Unit() const { return FUnit; }
  std::string QualifiedName() const;

  // Whether `name` is its name or its qualified name, in any case.
  bool HasName(std::string_view name) const;

  const std::type_info& Id() const { return FId; }

  // Null for TObject. The parent of a class without TReflect is its nearest ancestor that has one or belongs
  // to kiv::core.
  TClass Parent() const { return FParent; }

  // True also for the class itself.
  bool InheritsFrom(TClass ancestor) const;

  // Whether TInterface is a public base of the class. This is slow: with an object, use dynamic_cast.
  template <class TInterface>
  bool Implements() const {
    try {
      ThrowNullPointer();
    } catch (TInterface*) {
      return true;
    } catch (TObject*) {
    }
    return false;
  }

  // Its own; those of its ancestors do not count.
  const TAttributeList& Attributes() const { return FAttributes; }
  std::span<const TConstructor> Constructors() const { return FConstructors; }

  // Inherited ones included: properties with the ancestors' first, fields with the class's own first. A
  // property that is described again keeps its place.
  std::span<const TMember* const> Properties() const { return FProperties; }
  std::span<const TMember* const> Fields() const { return FFields; }

  // By name in any case; null if there is none.
  const TMember* FindProperty(std::string_view name) const;
  const TMember* FindPublishedProperty(std::string_view name) const;
  const TMember* FindField(std::string_view name) const;

  // A new object from the default constructor; a component from the one that takes the owner, if it has that.
  // An owner deletes its components, so release the result or destroy it first. Raises EError if the class
  // has no such constructor.
  std::unique_ptr<TObject> CreateInstance(TComponent* owner = nullptr) const;

 private:
  template <class T>
  friend class TType;
  friend TClass detail::UndescribedClass(const std::type_info&, TClass, const detail::TClassOperations*);

  // These take over the accessor.
  TMember& AddProperty(std::string_view name, const TTypeInfo& type, const detail::IAccessor* accessor);
  TMember& AddField(std::string_view name, const TTypeInfo& type, const detail::IAccessor* accessor);

  void ThrowNullPointer() const;

  const std::type_info& FId;
  TClass FParent;
  std::atomic<const detail::TClassOperations*> FOperations;  // Null until ClassOf<T>() names the class.
  std::string FName;
  std::string FUnit;
  TAttributeList FAttributes;
  std::vector<TConstructor> FConstructors;
  std::vector<std::unique_ptr<TMember>> FOwnMembers;
  std::vector<const TMember*> FProperties;
  std::vector<const TMember*> FFields;
  size_t FOwnFieldCount = 0;
};

// The exact class of an object, also where that class has no TReflect.
TClass ClassOf(const TObject& object);

// Makes a class known to FindClass. Doing so twice counts once. Any thread may call these.
void RegisterClass(TClass type);

// The first registered class that HasName, or null.
TClass FindClass(std::string_view name);

}  // namespace kiv
