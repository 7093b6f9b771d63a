#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <kiv/core/currency.h>
#include <kiv/core/errors.h>
#include <kiv/core/object.h>
#include <kiv/core/set.h>
#include <kiv/reflect/attribute.h>
#include <kiv/reflect/typeinfo.h>
#include <kiv/reflect/variant.h>

namespace kiv {

// A member does not exist, cannot be written, or was used with the wrong object or as the wrong kind.
class EPropertyError : public EError {
 public:
  using EError::EError;
};

enum TVisibilityClass : uint8_t { vcPrivate, vcProtected, vcPublic, vcPublished };
using TVisibilityClasses = TSet<TVisibilityClass>;

namespace detail {

// Borrows a function that is given the address of a value.
class TValueVisitor {
 public:
  template <class TFunction>
  TValueVisitor(const TFunction& function)
      : FFunction(&function),
        FCall([](const void* erased, void* value) { (*static_cast<const TFunction*>(erased))(value); }) {}

  void operator()(void* value) const { FCall(FFunction, value); }

 private:
  const void* FFunction;
  void (*FCall)(const void*, void*);
};

// The only code that knows how a member is reached.
class IAccessor {
 public:
  virtual ~IAccessor() = default;
  virtual bool IsWritable() const = 0;

  // Shows the visitor the value; has the visitor fill one in, and stores that.
  virtual void Read(TObject& object, TValueVisitor visitor) const = 0;
  virtual void Write(TObject& object, TValueVisitor visitor) const = 0;

  // Hands an object to the member, and empties `value` if the member takes it as a std::unique_ptr.
  virtual void Hand(TObject& object, std::unique_ptr<TObject>& value) const = 0;
};

}  // namespace detail

// A described property or field of a class. It lives as long as the program, and threads may share it.
//
// The accessors take an object of that class or a descendant. They see through a nullable: one without a
// value reads as zero or empty, and writing gives it a value. A value that the member cannot hold raises
// EConvertError and changes nothing; any misuse raises EPropertyError.
class TMember {
 public:
  TMember(TClass owner, std::string_view name, const TTypeInfo& type, TVisibilityClass visibility,
          const detail::IAccessor* ownedAccessor);
  ~TMember();

  const std::string& Name() const { return FName; }
  TVisibilityClass Visibility() const { return FVisibility; }
  const TAttributeList& Attributes() const { return FAttributes; }
  bool IsWritable() const { return FAccessor->IsWritable(); }

  // The declared type; and the same, but for a nullable that of its payload.
  const TTypeInfo& Type() const { return FType; }
  const TTypeInfo& ValueType() const { return IsNullable() ? *FType.Element : FType; }
  bool IsNullable() const { return FType.Kind == tkNullable; }

  // Whether it is a nullable without a value.
  bool IsNull(const TObject& object) const;

  // Writes zero, false or what else is empty; takes a nullable's value away. Not for tkClass.
  void Reset(TObject& object) const;

  // Integers, Booleans, characters and enumerations. A uint64_t above INT64_MAX reads as negative.
  int64_t GetOrdinal(const TObject& object) const;
  void SetOrdinal(TObject& object, int64_t value) const;

  // Every floating-point type; dates and times as day numbers. TComp and TCurrency round with ties to even.
  long double GetFloat(const TObject& object) const;
  void SetFloat(TObject& object, long double value) const;

  // The same, but exact for a TCurrency.
  TCurrency GetCurrency(const TObject& object) const;
  void SetCurrency(TObject& object, TCurrency value) const;

  // The string kinds, as UTF-8.
  std::string GetText(const TObject& object) const;
  void SetText(TObject& object, std::string text) const;

  TOrdinalSet GetSet(const TObject& object) const;
  void SetSet(TObject& object, const TOrdinalSet& set) const;

  // Any of the kinds above, and tkVariant; null stands for a nullable without a value. Characters and
  // enumerations give their ordinals, and a set its text. Writing converts as TVariant::As does.
  TVariant GetValue(const TObject& object) const;
  void SetValue(TObject& object, const TVariant& value) const;

  // The object that a member of tkClass holds, or null.
  TObject* GetObject(const TObject& object) const;

  // Gives a member that holds no object one. Its holder owns it from then on, also through a plain pointer;
  // if a setter makes a copy instead, it is destroyed here.
  void AdoptObject(TObject& object, std::unique_ptr<TObject> value) const;

  // A field of tkLazy.
  TLazyBase& GetLazy(TObject& object) const;

  // An exact copy, which is empty where the type cannot be copied; and its way back. Not for tkClass.
  TTypedValue Copy(const TObject& object) const;
  void Restore(TObject& object, const TTypedValue& value) const;

  // What the property's Stored says, or true without one. Only a bool data member counts as a flag; SetStored
  // returns whether there was one to write.
  bool IsStored(const TObject& object) const;
  bool HasStoredFlag() const { return FStored != nullptr && FStored->IsWritable(); }
  bool SetStored(TObject& object, bool stored) const;

 private:
  template <class T>
  friend class TMemberType;

  TObject& Checked(const TObject& object) const;
  void Require(bool fits, std::string_view use) const;
  [[noreturn]] void RaiseOutOfRange(std::string_view value) const;

  // The declared value, and the payload of a nullable or else the same.
  void Read(const TObject& object, detail::TValueVisitor visitor) const;
  void Write(TObject& object, detail::TValueVisitor visitor) const;
  void ReadPayload(const TObject& object, detail::TValueVisitor visitor) const;
  void WritePayload(TObject& object, detail::TValueVisitor visitor) const;

  template <class T>
  T Get(const TObject& object) const;
  template <class T>
  void Set(TObject& object, T value) const;

  TClass FOwner;
  std::string FName;
  const TTypeInfo& FType;
  TVisibilityClass FVisibility;
  TAttributeList FAttributes;
  std::unique_ptr<const detail::IAccessor> FAccessor;
  std::unique_ptr<const detail::IAccessor> FStored;
};

}  // namespace kiv
