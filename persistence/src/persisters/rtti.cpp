/*
 * Maps published properties and converts values between object members and database fields or
 * parameters. ApplyValue and PersistValue are the two mirrored conversions, chosen by the entry's
 * property kind, and they serve field-backed entries as well as properties. Both first obtain the
 * member through SupportedMember, which rejects what cannot be stored. ApplyProperty and
 * PersistProperty wrap them with the null flag of nullable properties. A change to the stored form
 * of a kind has to be made in both switches, or saved values no longer load.
 */
#include <ledra/persister/rtti.h>

#include <ledra/fieldvalue.h>
#include <ledra/json.h>
#include <ledra/nullable.h>
#include <ledra/variants.h>

namespace ledra {
namespace {

TOrdinalSet ReadSet(const TOPFieldMap& entry, const TTypeInfo& type, const TField& field) {
  // The integer is taken as a bit pattern, not a number. A set with only bit 31 is saved by
  // PersistValue as -2147483648 and gets the same bits back here.
  if (!entry.Has(foAsString)) return TOrdinalSet::FromBits(static_cast<uint32_t>(field.AsInteger()));
  try {
    return type.TextToSet(field.AsString());
  } catch (const ESetElementError& error) {
    // Properties keep the original error, while field-backed entries report EFieldMap with the
    // entry's name.
    if (entry.MemberKind == omkProperty) throw;
    throw EFieldMap(Format(SErrInvalidSetElement, error.Element, entry.PropertyName()));
  }
}

void SetOrdinalParam(TParam& param, int64_t ordinal, bool isWide) {
  // A wide entry is bound as 64-bit even for small values; otherwise only a value outside 32 bits
  // is, such as 3000000000.
  if (isWide || !std::in_range<int32_t>(ordinal)) return param.SetAsLargeInt(ordinal);
  param.SetAsInteger(static_cast<int32_t>(ordinal));
}

// A value that could not be loaded again is not saved.
void SetEnumParam(TParam& param, const TOPFieldMap& entry, const TTypeInfo& type, int64_t ordinal) {
  // As text the ordinal needs a name, since ReadEnumValue looks it up by name. As a number it
  // needs to lie within the type's range: with Min 0 and Max 2, an ordinal of 5 raises.
  const bool isKnown =
      entry.Has(foAsString) ? !type.EnumName(ordinal).empty() : ordinal >= type.Min && ordinal <= type.Max;
  if (!isKnown) throw EConvertError(Format(SErrUnnamedEnumValue, entry.PropertyName(), ordinal, type.Name()));
  if (entry.Has(foAsString)) return param.SetAsString(type.EnumName(ordinal));
  SetOrdinalParam(param, ordinal, false);
}

// PostgreSQL and Firebird fill a fixed-size column with spaces, where MariaDB drops them as it reads, so none
// of them can be kept. A char of NUL, stored as empty text, thus reads as NUL everywhere.
std::string LoadedText(const TOPFieldMap& entry, const TField& field) {
  std::string text = field.AsString();
  // "ab  " has its last other character at index 1 and is cut from 2. Text of spaces only gives
  // npos, which wraps to 0 when 1 is added, so everything is erased.
  if (LedraIsFixedText(entry)) text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

void TRTTIPersister::PopulateFieldMap(TClass type, TOPFieldMapList& fieldMap) {
  const bool hasNullableIntf = ClassHasNullableIntf(type);
  for (const TMember* property : type->Properties()) {
    if (property->Visibility() != vcPublished) continue;
    if (CanMap(*property, IsSupportedTypeKind(property->Type().Kind), fieldMap)) {
      AddProperty(fieldMap, *property, property->Name(), hasNullableIntf);
    }
  }
}

bool TRTTIPersister::ApplyProperty(TObject& object, const TOPFieldMap& entry, const TField& field) {
  ApplyValue(object, entry, field);
  // Called for both states, so loading a value into an object that was null updates the flag as
  // well.
  if (entry.Has(foNullable)) LedraSetPropNull(object, entry.PropertyName(), entry.PropInfo, field.IsNull());
  return true;
}

bool TRTTIPersister::PersistProperty(const TObject& object, const TOPFieldMap& entry, TParam& param) {
  // Tested first, so the value behind a null property is neither converted nor checked, and an
  // enum ordinal out of range there does not raise.
  if (entry.Has(foNullable) && LedraIsFieldNull(object, entry)) {
    param.Clear();
  } else {
    PersistValue(object, entry, param);
  }
  return true;
}

// An unsupported member raises unless the map says to skip such members, in which case false tells
// the caller to leave it out.
bool TRTTIPersister::CanMap(const TMember& member, bool isSupported, const TOPFieldMapList& fieldMap) const {
  if (!isSupported && !fieldMap.SkipUnsupported)
    RaiseError("PopulateFieldMap", SErrUnsupportedPropertyType, member.Name());
  return isSupported;
}

bool TRTTIPersister::ClassHasNullableIntf(TClass type) { return type->Implements<ILedraNullable>(); }

TOPFieldMap& TRTTIPersister::AddProperty(TOPFieldMapList& fieldMap, const TMember& property,
                                         std::string_view column, bool hasNullableIntf) {
  TOPFieldMap& entry = fieldMap.AddField(column, property.Name());
  entry.SetTypeInfo(&property.Type());
  entry.PropInfo = &property;
  // Nullability comes either from the whole class through ILedraNullable or from the single
  // property's stored flag.
  if (hasNullableIntf || property.HasStoredFlag()) entry.AddOptions({foNullable});
  return entry;
}

// A set stored as a number passes through 32 bits in ReadSet and PersistValue, so a large one must
// be stored as text.
void TRTTIPersister::CheckSetSize(std::string_view method, const TOPFieldMap& entry, const TMember& member,
                                  TClass type) const {
  if (entry.Has(foAsString) || !LedraIsLargeSet(member.Type())) return;
  RaiseError(method, SErrLargeSetNeedsAsString, member.Name(), type->Name(),
             (member.Type().Capacity + 7) / 8);
}

const TMember& TRTTIPersister::SupportedMember(std::string_view method, const TObject& object,
                                               const TOPFieldMap& entry) const {
  // The member is looked up only for a supported kind; otherwise the null pointer leads to the
  // error below.
  const TMember* member = IsSupportedTypeKind(entry.PropertyKind()) ? &entry.Member(object) : nullptr;
  if (member == nullptr || member->Type().IsStream)
    RaiseError(method, SErrUnsupportedPropertyType, entry.PropertyName());
  // PopulateFieldMap of this class does not check set sizes, so a large set property is caught
  // here on its first load or save.
  if (entry.PropertyKind() == tkSet) CheckSetSize(method, entry, *member, ClassOf(object));
  return *member;
}

void TRTTIPersister::ApplyValue(TObject& object, const TOPFieldMap& entry, const TField& field) const {
  const TMember& member = SupportedMember("ApplyProperty", object, entry);
  // Null is settled before the switch, so the conversions below can rely on a value being present.
  if (field.IsNull()) return ApplyNullValue(object, entry, member);
  switch (const TTypeKind kind = entry.PropertyKind()) {
    case tkInteger:
    case tkInt64:
      return member.SetOrdinal(object, field.AsLargeInt());
    case tkUInt64:
      return member.SetOrdinal(object, LedraCheckQWord(field.AsLargeInt()));
    case tkBoolean:
      return member.SetOrdinal(object, field.AsBoolean() ? 1 : 0);
    case tkChar:
    case tkWideChar:
      // Trimming decides only whether there is a character at all. In a fixed-size column a lone
      // space is trimmed to empty text and loads as NUL, while in other columns it goes on to
      // LedraTextToChar.
      if (LoadedText(entry, field).empty()) return member.SetOrdinal(object, 0);
      return member.SetOrdinal(object, LedraTextToChar(kind, field));
    case tkEnumeration:
      return member.SetOrdinal(object, ReadEnumValue(entry, member, field));
    case tkSet:
      return member.SetSet(object, ReadSet(entry, member.Type(), field));
    case tkFloat:
      if (LedraFloatKind(entry) == fkCurrency) return member.SetCurrency(object, field.AsCurrency());
      return member.SetFloat(object, LedraGetFloatFieldValue(field, entry));
    case tkVariant:
      return member.SetValue(object, JSONToVariant(field.AsString()));
    case tkClass:
      return ApplyObjectValue(object, entry, member, field);
    default:
      return member.SetText(object, LoadedText(entry, field));
  }
}

void TRTTIPersister::ApplyNullValue(TObject& object, const TOPFieldMap& entry, const TMember& member) {
  // A variant property can hold null itself, so it is given null rather than being reset.
  if (entry.PropertyKind() == tkVariant && entry.MemberKind == omkProperty)
    return member.SetValue(object, nullptr);
  if (entry.PropertyKind() != tkClass) return member.Reset(object);
  // The object is kept and only emptied, and only if it is a string list or a collection; others
  // stay unchanged. With no object held, both casts give null and nothing happens.
  TObject* held = member.GetObject(object);
  if (auto* strings = dynamic_cast<TStrings*>(held)) strings->Clear();
  if (auto* collection = dynamic_cast<TCollection*>(held)) collection->Clear();
}

int64_t TRTTIPersister::ReadEnumValue(const TOPFieldMap& entry, const TMember& member,
                                      const TField& field) const {
  // Taken as stored, without the range test that SetEnumParam makes when saving.
  if (!entry.Has(foAsString)) return field.AsLargeInt();
  const std::string name = field.AsString();
  if (const std::optional<int64_t> ordinal = member.ValueType().EnumValue(name)) return *ordinal;
  if (entry.MemberKind == omkProperty)
    RaiseError("ApplyProperty", SErrUnknownEnumValue, name, entry.PropertyName());
  throw EFieldMap(Format(SErrUnknownEnumValue, name, entry.PropertyName()));
}

void TRTTIPersister::ApplyObjectValue(TObject& object, const TOPFieldMap& entry, const TMember& member,
                                      const TField& field) const {
  // An object already held is filled in place, so references to it elsewhere stay valid.
  if (TObject* held = member.GetObject(object)) return LedraTextToObject(field.AsString(), *held);
  if (entry.MemberKind != omkProperty) return;  // A field without an object stays so.

  TClass type = member.Type().Class();
  // A registered factory takes precedence over the fallbacks below.
  if (!OPFactory().HasFactory(type)) {
    // TStrings is abstract, so its usual concrete class stands in. Only the exact class is
    // replaced, not a descendant.
    if (type == ClassOf<TStrings>()) type = ClassOf<TStringList>();
    if (type->InheritsFrom(ClassOf<TCollection>())) {
      RaiseError("ApplyProperty", SErrCollectionNeedsFactory, object.ClassName(), entry.PropertyName(),
                 type->Name());
    }
  }
  const TOPFactoryContext context{
      .Reason = frProperty, .Owner = &object, .PropertyName = entry.PropertyName()};
  std::unique_ptr<TObject> created = OPFactory().CreateInstance(type, &context);
  // The text is read before the property adopts the object, so if reading raises, the new object
  // is freed and the property stays unset.
  LedraTextToObject(field.AsString(), *created);
  member.AdoptObject(object, std::move(created));
}

void TRTTIPersister::PersistValue(const TObject& object, const TOPFieldMap& entry, TParam& param) const {
  const TMember& member = SupportedMember("PersistProperty", object, entry);
  // Covers nullable fields, whose null state lies in the member itself. Nullable properties are
  // handled earlier, in PersistProperty.
  if (member.IsNullable() && member.IsNull(object)) return param.Clear();
  switch (const TTypeKind kind = entry.PropertyKind()) {
    case tkInteger:
    case tkInt64:
      return SetOrdinalParam(param, member.GetOrdinal(object), LedraIsWideOrdinal(entry));
    case tkUInt64:
      return param.SetAsLargeInt(LedraCheckQWord(member.GetOrdinal(object)));
    case tkBoolean:
      return param.SetAsBoolean(member.GetOrdinal(object) != 0);
    case tkChar:
    case tkWideChar:
      return param.SetAsString(LedraCharToText(kind, member.GetOrdinal(object)));
    case tkEnumeration:
      return SetEnumParam(param, entry, member.ValueType(), member.GetOrdinal(object));
    case tkSet:
      if (entry.Has(foAsString)) return param.SetAsString(member.Type().SetToText(member.GetSet(object)));
      // Keeps the lowest 32 bits, which is enough because SupportedMember has refused larger sets
      // that are not stored as text.
      return param.SetAsInteger(static_cast<int32_t>(member.GetSet(object).Bits()));
    case tkFloat:
      if (LedraFloatKind(entry) == fkCurrency) return param.SetAsCurrency(member.GetCurrency(object));
      return LedraSetFloatParam(param, entry, member.GetFloat(object));
    case tkVariant:
      return param.SetAsString(VariantToJSON(member.GetValue(object)));
    case tkClass: {
      const TObject* held = member.GetObject(object);
      // A missing object is saved as null, which ApplyNullValue later reads without creating one.
      return held != nullptr ? param.SetAsString(LedraObjectToText(*held)) : param.Clear();
    }
    default:
      return param.SetAsString(member.GetText(object));
  }
}

}  // namespace ledra
