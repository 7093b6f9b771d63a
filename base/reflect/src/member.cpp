// An accessor shows a value by its address; the TTypeInfo says what lies there.

#include <kiv/reflect/member.h>

#include <cmath>
#include <cstring>
#include <limits>

#include <kiv/core/format.h>
#include <kiv/core/numbertext.h>
#include <kiv/core/scopeexit.h>
#include <kiv/core/unicode.h>
#include <kiv/reflect/classinfo.h>
#include <kiv/reflect/valuetypes.h>

namespace kiv {
namespace {

// Through memcpy, since the value may be an enumeration.
template <class T>
T Load(const void* address) {
  T value;
  std::memcpy(&value, address, sizeof value);
  return value;
}

template <class T>
void Store(void* address, int64_t ordinal) {
  const auto value = static_cast<T>(ordinal);
  std::memcpy(address, &value, sizeof value);
}

int64_t LoadOrdinal(const TTypeInfo& type, const void* address) {
  switch (type.Size) {
    case 1:
      return type.IsSigned ? Load<int8_t>(address) : Load<uint8_t>(address);
    case 2:
      return type.IsSigned ? Load<int16_t>(address) : Load<uint16_t>(address);
    case 4:
      return type.IsSigned ? int64_t{Load<int32_t>(address)} : Load<uint32_t>(address);
    default:
      return Load<int64_t>(address);
  }
}

void StoreOrdinal(const TTypeInfo& type, void* address, int64_t ordinal) {
  switch (type.Size) {
    case 1:
      return Store<uint8_t>(address, ordinal);
    case 2:
      return Store<uint16_t>(address, ordinal);
    case 4:
      return Store<uint32_t>(address, ordinal);
    default:
      return Store<int64_t>(address, ordinal);
  }
}

template <class T>
bool FitsFloat(long double value) {
  return !std::isfinite(value) || std::abs(value) <= std::numeric_limits<T>::max();
}

bool FitsInt64(long double whole) { return whole >= INT64_MIN && whole <= INT64_MAX; }

long double ToFloat(TCurrency value) { return static_cast<long double>(value.Scaled()) / TCurrency::Scale; }

}  // namespace

TMember::TMember(TClass owner, std::string_view name, const TTypeInfo& type, TVisibilityClass visibility,
                 const detail::IAccessor* ownedAccessor)
    : FOwner(owner), FName(name), FType(type), FVisibility(visibility), FAccessor(ownedAccessor) {}

TMember::~TMember() = default;

TObject& TMember::Checked(const TObject& object) const {
  const TClass described = object.DescribedClass();
  if (described != FOwner && (described == nullptr || !described->InheritsFrom(FOwner))) {
    throw EPropertyError(Format("%s.%s is no member of a %s", FOwner->Name(), FName, object.ClassName()));
  }
  return const_cast<TObject&>(object);
}

void TMember::Require(bool fits, std::string_view use) const {
  if (!fits)
    throw EPropertyError(Format("%s.%s, a %s, cannot be %s", FOwner->Name(), FName, FType.Name(), use));
}

void TMember::RaiseOutOfRange(std::string_view value) const {
  throw EConvertError(
      Format("%s.%s, a %s, cannot hold %s", FOwner->Name(), FName, ValueType().Name(), value));
}

void TMember::Read(const TObject& object, detail::TValueVisitor visitor) const {
  FAccessor->Read(Checked(object), visitor);
}

void TMember::Write(TObject& object, detail::TValueVisitor visitor) const {
  Require(IsWritable(), "written");
  FAccessor->Write(Checked(object), visitor);
}

void TMember::ReadPayload(const TObject& object, detail::TValueVisitor visitor) const {
  if (!IsNullable()) return Read(object, visitor);
  Read(object, [&](void* nullable) {
    if (FType.Operations.HasValue(nullable)) visitor(FType.Operations.Inner(nullable));
  });
}

void TMember::WritePayload(TObject& object, detail::TValueVisitor visitor) const {
  if (!IsNullable()) return Write(object, visitor);
  Write(object, [&](void* nullable) { visitor(FType.Operations.Inner(nullable)); });
}

template <class T>
T TMember::Get(const TObject& object) const {
  T result{};
  ReadPayload(object, [&](void* value) { result = *static_cast<const T*>(value); });
  return result;
}

template <class T>
void TMember::Set(TObject& object, T value) const {
  WritePayload(object, [&](void* target) { *static_cast<T*>(target) = std::move(value); });
}

bool TMember::IsNull(const TObject& object) const {
  bool isNull = false;
  if (IsNullable()) Read(object, [&](void* nullable) { isNull = !FType.Operations.HasValue(nullable); });
  return isNull;
}

void TMember::Reset(TObject& object) const {
  Require(FType.Operations.Reset != nullptr, "reset");
  Write(object, FType.Operations.Reset);
}

int64_t TMember::GetOrdinal(const TObject& object) const {
  const TTypeInfo& type = ValueType();
  Require(IsOrdinalKind(type.Kind), "read as an ordinal");
  int64_t ordinal = 0;
  ReadPayload(object, [&](void* value) { ordinal = LoadOrdinal(type, value); });
  return ordinal;
}

void TMember::SetOrdinal(TObject& object, int64_t value) const {
  const TTypeInfo& type = ValueType();
  Require(IsOrdinalKind(type.Kind), "given an ordinal");
  if (value < type.Min || value > type.Max) RaiseOutOfRange(std::to_string(value));
  WritePayload(object, [&](void* target) { StoreOrdinal(type, target, value); });
}

long double TMember::GetFloat(const TObject& object) const {
  Require(ValueType().Kind == tkFloat, "read as a float");
  switch (ValueType().FloatType) {
    case TFloatType::Single:
      return Get<float>(object);
    case TFloatType::Extended:
      return Get<long double>(object);
    case TFloatType::Comp:
      return Get<TComp>(object).Value;
    case TFloatType::Currency:
      return ToFloat(Get<TCurrency>(object));
    case TFloatType::DateTime:
      return Get<TDateTime>(object).Days;
    case TFloatType::Date:
      return Get<TDate>(object).Days;
    case TFloatType::Time:
      return Get<TTime>(object).Days;
    default:
      return Get<double>(object);
  }
}

void TMember::SetFloat(TObject& object, long double value) const {
  Require(ValueType().Kind == tkFloat, "given a float");
  const auto checked = [&](long double number, bool fits) {
    if (!fits) RaiseOutOfRange(FloatToText(static_cast<double>(value)));
    return number;
  };
  const auto whole = [&](long double number) {
    return static_cast<int64_t>(checked(std::rint(number), FitsInt64(std::rint(number))));
  };
  const auto asDouble = [&] { return static_cast<double>(checked(value, FitsFloat<double>(value))); };

  switch (ValueType().FloatType) {
    case TFloatType::Single:
      // The shortest text of the largest float, as a database gives it back, lies a little above it.
      return Set(object, static_cast<float>(checked(value, FitsFloat<float>(value * (1 - 0x1p-25L)))));
    case TFloatType::Extended:
      return Set(object, value);
    case TFloatType::Comp:
      return Set(object, TComp{whole(value)});
    case TFloatType::Currency:
      return Set(object, TCurrency::FromScaled(whole(value * TCurrency::Scale)));
    case TFloatType::DateTime:
      return Set(object, TDateTime{asDouble()});
    case TFloatType::Date:
      return Set(object, TDate{asDouble()});
    case TFloatType::Time:
      return Set(object, TTime{asDouble()});
    default:
      return Set(object, asDouble());
  }
}

TCurrency TMember::GetCurrency(const TObject& object) const {
  if (ValueType().FloatType == TFloatType::Currency) return Get<TCurrency>(object);
  return TCurrency::FromFloat(GetFloat(object));
}

void TMember::SetCurrency(TObject& object, TCurrency value) const {
  if (ValueType().FloatType == TFloatType::Currency) return Set(object, value);
  SetFloat(object, ToFloat(value));
}

std::string TMember::GetText(const TObject& object) const {
  const TTypeInfo& type = ValueType();
  Require(IsStringKind(type.Kind), "read as text");
  if (type.Kind == tkString) return Get<std::string>(object);
  if (type.Kind == tkUnicodeString) return Utf16ToUtf8(Get<std::u16string>(object));
  std::string text;
  ReadPayload(object,
              [&](void* value) { text = *static_cast<const std::string*>(type.Operations.Inner(value)); });
  return text;
}

void TMember::SetText(TObject& object, std::string text) const {
  const TTypeInfo& type = ValueType();
  Require(IsStringKind(type.Kind), "given text");
  if (type.Kind == tkString) return Set(object, std::move(text));
  if (type.Kind == tkUnicodeString) return Set(object, Utf8ToUtf16(text));
  if (text.size() > type.Capacity) RaiseOutOfRange(Format("%u bytes", text.size()));
  WritePayload(object, [&](void* target) {
    *static_cast<std::string*>(type.Operations.Inner(target)) = std::move(text);
  });
}

// Every TSet is an array of 64-bit words, lowest first; only their number differs.
TOrdinalSet TMember::GetSet(const TObject& object) const {
  Require(ValueType().Kind == tkSet, "read as a set");
  TOrdinalSet set;
  ReadPayload(object, [&](void* value) { std::memcpy(static_cast<void*>(&set), value, ValueType().Size); });
  return set;
}

void TMember::SetSet(TObject& object, const TOrdinalSet& set) const {
  Require(ValueType().Kind == tkSet, "given a set");
  for (const unsigned ordinal : set) {
    if (ordinal >= ValueType().Capacity) RaiseOutOfRange(Format("the element %u", ordinal));
  }
  WritePayload(object, [&](void* target) { std::memcpy(target, &set, ValueType().Size); });
}

TVariant TMember::GetValue(const TObject& object) const {
  if (IsNull(object)) return nullptr;
  const TTypeInfo& type = ValueType();
  if (type.Kind == tkBoolean) return GetOrdinal(object) != 0;
  if (type.Kind == tkUInt64) return static_cast<uint64_t>(GetOrdinal(object));
  if (IsOrdinalKind(type.Kind)) return GetOrdinal(object);
  if (IsStringKind(type.Kind)) return GetText(object);
  if (type.Kind == tkSet) return type.SetToText(GetSet(object));
  if (type.Kind == tkVariant) return Get<TVariant>(object);
  if (type.FloatType == TFloatType::Currency) return GetCurrency(object);
  if (type.FloatType == TFloatType::Comp) return Get<TComp>(object).Value;
  Require(type.Kind == tkFloat, "read as a Variant");
  const auto number = static_cast<double>(GetFloat(object));
  return type.FloatType >= TFloatType::DateTime ? TVariant(TDateTime{number}) : number;
}

void TMember::SetValue(TObject& object, const TVariant& value) const {
  if (IsNullable() && value.IsNull()) return Reset(object);
  const TTypeInfo& type = ValueType();
  if (type.Kind == tkBoolean) return Set(object, value.As<bool>());
  if (type.Kind == tkUInt64) {
    const auto bits = static_cast<int64_t>(value.As<uint64_t>());
    return WritePayload(object, [&](void* target) { StoreOrdinal(type, target, bits); });
  }
  if (IsOrdinalKind(type.Kind)) return SetOrdinal(object, value.As<int64_t>());
  if (IsStringKind(type.Kind)) return SetText(object, value.As<std::string>());
  if (type.Kind == tkSet) return SetSet(object, type.TextToSet(value.As<std::string>()));
  if (type.Kind == tkVariant) return Set(object, value);
  if (type.FloatType == TFloatType::Currency) return Set(object, value.As<TCurrency>());
  Require(type.Kind == tkFloat, "given a Variant");
  SetFloat(object,
           type.FloatType >= TFloatType::DateTime ? value.As<TDateTime>().Days : value.As<long double>());
}

TObject* TMember::GetObject(const TObject& object) const {
  Require(FType.Operations.Object != nullptr, "read as an object");
  TObject* held = nullptr;
  Read(object, [&](void* holder) { held = FType.Operations.Object(holder); });
  return held;
}

void TMember::AdoptObject(TObject& object, std::unique_ptr<TObject> value) const {
  Require(GetObject(object) == nullptr, "given a second object");
  Require(IsWritable(), "written");
  Require(value != nullptr && FType.Operations.CanHold(*value), "given that object");
  // A setter may keep the pointer and then raise.
  const TScopeExit releaseIfKept([&] {
    if (value != nullptr && GetObject(object) == value.get()) static_cast<void>(value.release());
  });
  FAccessor->Hand(object, value);
}

TLazyBase& TMember::GetLazy(TObject& object) const {
  Require(FType.Kind == tkLazy, "read as a lazy member");
  void* lazy = nullptr;
  Read(object, [&](void* value) { lazy = FType.Operations.Inner(value); });
  return *static_cast<TLazyBase*>(lazy);
}

TTypedValue TMember::Copy(const TObject& object) const {
  TTypedValue copy{&FType};
  if (FType.Operations.Copy != nullptr)
    Read(object, [&](void* value) { copy.Data = FType.Operations.Copy(value); });
  return copy;
}

void TMember::Restore(TObject& object, const TTypedValue& value) const {
  if (value.IsEmpty()) return;
  Require(FType.Operations.Assign != nullptr && value.Data.type() == *FType.Id,
          "given a value of another type");
  Write(object, [&](void* target) { FType.Operations.Assign(target, value.Data); });
}

bool TMember::IsStored(const TObject& object) const {
  bool stored = true;
  if (FStored) FStored->Read(Checked(object), [&](void* flag) { stored = *static_cast<const bool*>(flag); });
  return stored;
}

bool TMember::SetStored(TObject& object, bool stored) const {
  if (HasStoredFlag())
    FStored->Write(Checked(object), [&](void* flag) { *static_cast<bool*>(flag) = stored; });
  return HasStoredFlag();
}

}  // namespace kiv
