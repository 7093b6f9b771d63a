#include <ledra/fieldvalue.h>

#include <algorithm>

#include <kiv/core/arithmetic.h>
#include <kiv/core/encoding.h>
#include <kiv/core/unicode.h>
#include <ledra/json.h>
#include <ledra/nullable.h>

namespace ledra {
namespace {

// Whether the member is text in a column of a size: a string, a char, or names under foAsString.
bool IsTextColumn(const TOPFieldMap& entry) {
  const TTypeKind kind = entry.PropertyKind();
  const bool isNames = (kind == tkEnumeration || kind == tkSet) && entry.Has(foAsString);
  return IsStringKind(kind) || kind == tkChar || kind == tkWideChar || isNames;
}

// The x87 format fills ten bytes; the rest is padding, with any content.
constexpr size_t ExtendedSize = std::numeric_limits<long double>::digits == 64 ? 10 : sizeof(long double);

TVariant ObjectVariant(const TObject* held) {
  if (held == nullptr) return nullptr;
  std::string text = LedraObjectToText(*held);
  return dynamic_cast<const TStrings*>(held) != nullptr ? TVariant(std::move(text))
                                                        : TVariant::WideString(std::move(text));
}

TVariant SetVariant(const TTypeInfo& type, const TOrdinalSet& set) {
  if (LedraIsLargeSet(type)) return type.SetToText(set);
  return int64_t{static_cast<int32_t>(set.Bits())};
}

// Of a member that is not null.
TVariant MemberVariant(const TObject& object, const TOPFieldMap& entry, const TMember& member) {
  const TTypeKind kind = entry.PropertyKind();
  if (kind == tkBoolean && entry.MemberKind != omkProperty) return member.GetOrdinal(object) != 0;
  if (kind == tkUInt64) return static_cast<uint64_t>(member.GetOrdinal(object));
  if (IsOrdinalKind(kind)) return member.GetOrdinal(object);
  if (kind == tkUnicodeString) return TVariant::WideString(member.GetText(object));
  if (IsStringKind(kind)) return member.GetText(object);
  if (LedraFloatKind(entry) == fkCurrency) return member.GetCurrency(object);
  if (kind == tkFloat) return LedraFloatVariant(entry, member.GetFloat(object));
  if (kind == tkSet) return SetVariant(member.ValueType(), member.GetSet(object));
  if (kind == tkVariant) return member.GetValue(object);
  return kind == tkClass ? ObjectVariant(member.GetObject(object)) : TVariant();
}

}  // namespace

bool LedraIsUnsigned32(const TOPFieldMap& entry) {
  return entry.PropertyKind() == tkInteger && entry.TypeInfo() != nullptr &&
         entry.TypeInfo()->Max == UINT32_MAX;
}

bool LedraIsWideOrdinal(const TOPFieldMap& entry) {
  return entry.PropertyKind() == tkInt64 || entry.PropertyKind() == tkUInt64 || LedraIsUnsigned32(entry);
}

int64_t LedraCheckQWord(int64_t value) {
  if (value < 0) throw ELedra(Format(SErrQWordOutOfRange, static_cast<uint64_t>(value)));
  return value;
}

bool LedraIsFixedText(const TOPFieldMap& entry) {
  const TTypeKind kind = entry.PropertyKind();
  const bool isChar = kind == tkChar || kind == tkWideChar;
  if (isChar && entry.MaxSize == 0) return true;
  return (IsStringKind(kind) || isChar) && entry.MaxSize > 0 && entry.MinSize == entry.MaxSize;
}

size_t LedraOversizedText(const TOPFieldMap& entry, const TParam& param) {
  const std::string_view text = param.View();
  if (entry.MaxSize <= 0 || text.size() <= static_cast<size_t>(entry.MaxSize) || !IsTextColumn(entry))
    return 0;
  const auto length =
      static_cast<size_t>(std::ranges::count_if(text, [](char c) { return !IsUtf8Continuation(c); }));
  return length > static_cast<size_t>(entry.MaxSize) ? length : 0;
}

std::string LedraCharToText(TTypeKind kind, int64_t ordinal) {
  std::string text;
  if (ordinal != 0) AppendUtf8(text, static_cast<char32_t>(ordinal & (kind == tkChar ? 0xFF : 0xFFFF)));
  return text;
}

int64_t LedraTextToChar(TTypeKind kind, const TField& field) {
  const char16_t first = Utf8ToUtf16(field.AsString())[0];  // The terminating NUL of empty text.
  return kind == tkChar && first > 0xFF ? '?' : first;
}

void LedraAssignVariant(const TVariant& value, TParam& param) {
  switch (value.Type()) {
    case varEmpty:
    case varNull:
      return param.Clear();
    case varInt8:
    case varUInt8:
    case varInt16:
    case varUInt16:
    case varInt32:
      return param.SetAsInteger(value.As<int32_t>());
    case varUInt32:
    case varInt64:
      return param.SetAsLargeInt(value.As<int64_t>());
    case varUInt64:
      return param.SetAsLargeInt(LedraCheckQWord(static_cast<int64_t>(value.As<uint64_t>())));
    case varSingle:
    case varDouble:
      return param.SetAsFloat(value.As<double>());
    case varCurrency:
      return param.SetAsCurrency(value.As<TCurrency>());
    case varDate:
      return param.SetAsDateTime(value.As<TDateTime>());
    case varBoolean:
      return param.SetAsBoolean(value.As<bool>());
    case varString:
    case varWideString:
    case varUnicodeString:
      return param.SetAsString(value.As<std::string>());
    default:
      throw ELedra(Format(SErrUnsupportedVariantParam, int{value.Type()}));
  }
}

void LedraAssignVarRec(const TVarRec& value, TParam& param) {
  if (value.Kind != vtValue) throw ELedra(Format(SErrUnsupportedVarRecParam, int{value.Kind}));
  LedraAssignVariant(value.Value, param);
}

bool LedraIsPropNull(const TObject* object, std::string_view name, const TMember* propInfo, bool nullable) {
  if (!nullable || object == nullptr) return false;
  if (const auto* marks = dynamic_cast<const ILedraNullable*>(object)) return marks->IsNull(name);
  return propInfo != nullptr && !propInfo->IsStored(*object);
}

bool LedraIsFieldNull(const TObject& object, const TOPFieldMap& entry) {
  if (entry.MemberKind == omkProperty) {
    return LedraIsPropNull(&object, entry.PropertyName(), entry.PropInfo, entry.Has(foNullable));
  }
  TVariant value;
  return LedraIsNullableMember(entry) && LedraReadFieldValue(object, entry, value) && value.IsNull();
}

bool LedraSetPropNull(TObject& object, std::string_view name, const TMember* propInfo, bool isNull) {
  auto* marks = dynamic_cast<ILedraNullable*>(&object);
  if (marks == nullptr) return propInfo != nullptr && propInfo->SetStored(object, !isNull);
  if (isNull) {
    marks->SetNull(name);
  } else {
    marks->ClearNull(name);
  }
  return true;
}

TVariant LedraFloatVariant(const TOPFieldMap& entry, long double value) {
  switch (LedraFloatKind(entry)) {
    case fkExtended:
      return UpperCase(EncodeHex({reinterpret_cast<const uint8_t*>(&value), ExtendedSize}));
    case fkComp:
      return Trunc<int64_t>(value);
    case fkCurrency:
      return TCurrency::FromFloat(value);
    default:
      return static_cast<double>(value);
  }
}

bool LedraReadFieldValue(const TObject& object, const TOPFieldMap& entry, TVariant& value) {
  value = {};
  if (entry.MemberKind != omkProperty) {
    return LedraNullableMemberReader != nullptr && LedraNullableMemberReader(object, entry, value);
  }
  const TMember* property = entry.FindMember(object);
  if (property == nullptr || property->Type().IsStream) return false;
  value = LedraIsFieldNull(object, entry) ? nullptr : MemberVariant(object, entry, *property);
  return true;
}

bool ExtRTTINullableMemberReader(const TObject& object, const TOPFieldMap& entry, TVariant& value) {
  value = {};
  const TMember* field = entry.RttiMember;
  if (field == nullptr || field->Type().IsStream || !IsSupportedTypeKind(entry.PropertyKind())) return false;
  value = field->IsNull(object) ? nullptr : MemberVariant(object, entry, *field);
  return true;
}

bool LedraSameVariant(const TVariant& a, const TVariant& b) {
  return a.IsArray() ? SameVariantArray(a, b) : a.Type() != varError && a == b;
}

bool SameVariantArray(const TVariant& a, const TVariant& b) {
  if (!a.IsArray() || !b.IsArray()) return false;
  const TVarArray& left = a.AsArray();
  const TVarArray& right = b.AsArray();
  return left.Bounds.size() == 1 && left.Bounds == right.Bounds &&
         std::ranges::equal(left.Elements, right.Elements, LedraSameVariant);
}

}  // namespace ledra
