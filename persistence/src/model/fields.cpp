/*
 * Describes how properties map to columns and moves floating-point values between them and the
 * database. Each TOPFieldMap checks its kind and options together whenever either changes, and
 * asks its list whether another entry already holds an option that may occur once. The list
 * mirrors its items in FArray, which all lookups search. The free functions at the end choose the
 * parameter or field type from an entry's float kind.
 */
#include <ledra/fields.h>

#include <cmath>

#include <kiv/core/arithmetic.h>
#include <kiv/core/scopeexit.h>
#include <kiv/core/text.h>

namespace ledra {
namespace {

using TNameGetter = const std::string& (TOPFieldMap::*)() const;

// Runs from the end, so of several entries with the same name the one added last is found. The
// getter decides whether columns or properties are compared.
std::optional<size_t> LastIndexOf(const TOPFieldMapArray& entries, TNameGetter getter,
                                  std::string_view name) {
  for (size_t i = entries.size(); i-- > 0;) {
    if (SameText((entries[i]->*getter)(), name)) return i;
  }
  return std::nullopt;
}

}  // namespace

void TOPFieldMap::SetPropertyKind(TTypeKind kind) {
  // Checked before it is stored, so a kind that does not suit the options leaves the entry as it
  // was.
  CheckKind(kind, FOptions);
  FKind = kind;
}

void TOPFieldMap::SetTypeInfo(const TTypeInfo* type) {
  if (type == FTypeInfo) return;
  // The kind goes first because its check can throw, and FTypeInfo must then stay unchanged. A
  // null type clears only the type info and leaves the kind alone.
  if (type != nullptr) SetPropertyKind(type->Kind);
  FTypeInfo = type;
}

void TOPFieldMap::SetOptions(TOPFieldOptions options) {
  CheckOptions(FKind, options);
  FOptions = options;
}

// Tests a combination that is not yet stored. An entry outside a field map list is checked only
// against itself, as there are no others to compare with.
void TOPFieldMap::CheckOptions(TTypeKind kind, TOPFieldOptions options) const {
  const auto* list = dynamic_cast<const TOPFieldMapList*>(Collection());
  const auto takenByAnother = [&](TOPFieldOption option) {
    const TOPFieldMap* holder =
        options.Contains(option) && list != nullptr ? list->FindByOption(option) : nullptr;
    // The entry's own hold on the option does not count, so setting the same options again passes.
    return holder != nullptr && holder != this;
  };
  if (options.ContainsAll({foRequired, foNullable}))
    throw EFieldMap(MessageText(SErrConflictingFieldOptions));
  CheckKind(kind, options);
  if (takenByAnother(foSoftDelete)) throw EFieldMap(MessageText(SErrDuplicateSoftDeleteField));
  if (options.ContainsAll({foVersion, foInKey}))
    throw EFieldMap(MessageText(SErrVersionFieldInKey, PropertyName()));
  if (takenByAnother(foVersion)) throw EFieldMap(MessageText(SErrDuplicateVersionField));
}

void TOPFieldMap::CheckKind(TTypeKind kind, TOPFieldOptions options) const {
  // With the kind still unknown any option passes; SetPropertyKind repeats the test once a kind is
  // given.
  if (kind == tkUnknown) return;
  // Date and time properties pass too, since they are of kind tkFloat and differ only in their
  // float type.
  if (options.Contains(foSoftDelete) && kind != tkFloat && kind != tkBoolean) {
    throw EFieldMap(MessageText(SErrSoftDeleteFieldType, PropertyName()));
  }
  if (options.Contains(foVersion) && kind != tkInteger && kind != tkInt64 && !IsStringKind(kind)) {
    throw EFieldMap(MessageText(SErrVersionFieldType, PropertyName()));
  }
}

// For a property without PropInfo the lookup uses the object's actual class, so the result can
// differ from one object to the next. The result may be null; Member is the variant that throws
// instead.
const TMember* TOPFieldMap::FindMember(const TObject& object) const {
  if (MemberKind != omkProperty) return RttiMember;
  return PropInfo != nullptr ? PropInfo : ClassOf(object)->FindPublishedProperty(PropertyName());
}

const TMember& TOPFieldMap::Member(const TObject& object) const {
  const TMember* member = FindMember(object);
  if (member == nullptr) throw EPropertyError(Format(SErrUnknownProperty, PropertyName()));
  return *member;
}

void TOPFieldMap::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TOPFieldMap*>(&source);
  if (other == nullptr) return TCollectionItem::Assign(source);
  // Tested against this entry's list, not the source's, and before anything is copied. A second
  // version field, for example, is refused with this entry unchanged.
  CheckOptions(other->FKind, other->FOptions);
  *this = *other;
  FFieldName = other->FieldName();
}

TOPFieldMap& TOPFieldMapList::AddField(std::string_view fieldName, std::string_view propertyName) {
  return AddField(fieldName, propertyName, DefaultOptions);
}

TOPFieldMap& TOPFieldMapList::AddField(std::string_view fieldName, std::string_view propertyName,
                                       TOPFieldOptions options, TTypeKind kind) {
  // An empty column name stands for the property name, so the duplicate test must use that.
  // AddField("", "City") is refused if a column "City" exists.
  const std::string_view column = fieldName.empty() ? propertyName : fieldName;
  if (IndexOfFieldName(column)) LedraRaiseError<EFieldMap>(ClassName(), "Add", SDuplicateFieldName, column);
  if (IndexOfPropertyName(propertyName)) {
    LedraRaiseError<EFieldMap>(ClassName(), "Add", SDuplicatePropertyName, propertyName);
  }

  TOPFieldMap& entry = Add();
  // The setters below can throw, for instance on a second foVersion. The guard then takes the
  // half-filled entry out of the list again.
  TScopeExit takeBack([&] { Remove(entry); });
  entry.SetFieldName(fieldName);
  entry.SetPropertyName(propertyName);
  entry.SetPropertyKind(kind);
  // Options come last because their check reads the kind, and its messages name the property.
  entry.SetOptions(options);
  takeBack.Dismiss();
  return entry;
}

std::optional<size_t> TOPFieldMapList::IndexOfFieldName(std::string_view name) const {
  return LastIndexOf(FArray, &TOPFieldMap::FieldName, name);
}

std::optional<size_t> TOPFieldMapList::IndexOfPropertyName(std::string_view name) const {
  return LastIndexOf(FArray, &TOPFieldMap::PropertyName, name);
}

TOPFieldMap* TOPFieldMapList::FindByFieldName(std::string_view name) const {
  const std::optional<size_t> index = IndexOfFieldName(name);
  // The index is found in FArray but applied to the collection, so both must keep their items in
  // the same order.
  return index ? &(*this)[*index] : nullptr;
}

TOPFieldMap* TOPFieldMapList::FindByPropertyName(std::string_view name) const {
  const std::optional<size_t> index = IndexOfPropertyName(name);
  return index ? &(*this)[*index] : nullptr;
}

// Returns the first holder in list order. CheckOptions relies on this to find the entry that
// already has foSoftDelete or foVersion.
TOPFieldMap* TOPFieldMapList::FindByOption(TOPFieldOption option) const {
  for (size_t i = 0; i < FArray.size(); ++i) {
    if (FArray[i]->Has(option)) return &(*this)[i];
  }
  return nullptr;
}

void TOPFieldMapList::Assign(const TPersistent& source) {
  TCollection::Assign(source);
  // DefaultOptions is not taken over here; TPersisterDef::Assign copies it before it calls this.
  if (const auto* other = dynamic_cast<const TOPFieldMapList*>(&source))
    SkipUnsupported = other->SkipUnsupported;
}

// The array is kept current here, not built on demand, so that readers never write.
void TOPFieldMapList::Notify(TCollectionItem& item, TCollectionNotification action) {
  const auto* entry = static_cast<const TOPFieldMap*>(&item);
  if (action == cnAdded) {
    FArray.push_back(entry);
  } else {
    // Every action other than cnAdded drops the pointer. If it is already gone, the erase does
    // nothing.
    std::erase(FArray, entry);
  }
}

std::string LedraEscapeLikeText(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    // The escape sign must itself be escaped, or a literal one would swallow the character after
    // it. "50%_!" becomes "50!%!_!!". The text fits only a LIKE whose ESCAPE character is '!'.
    if (c == '!' || c == '%' || c == '_') escaped += '!';
    escaped += c;
  }
  return escaped;
}

TOPFloatKind LedraFloatKind(const TOPFieldMap& entry) {
  // The cast below needs both enums to number their kinds alike; this holds two of the values to
  // it at compile time.
  static_assert(fkComp == static_cast<int>(TFloatType::Comp) && fkTime == static_cast<int>(TFloatType::Time));
  if (entry.PropertyKind() != tkFloat || entry.TypeInfo() == nullptr) return fkUnknown;
  return static_cast<TOPFloatKind>(entry.TypeInfo()->FloatType);
}

bool LedraIsNativeDateTime(const TOPFieldMap& entry) {
  // Counts on the date and time kinds being numbered from fkDateTime upwards, so a new float kind
  // must not be placed among them carelessly.
  return LedraFloatKind(entry) >= fkDateTime && LedraDateTimeStorage == dtsNative &&
         !entry.Has(foDateTimeAsFloat);
}

void LedraSetFloatParam(TParam& param, const TOPFieldMap& entry, long double value) {
  const TOPFloatKind kind = LedraFloatKind(entry);
  // Currency and comp values leave before the narrowing to double, which cannot hold every large
  // integer: 9007199254740993 would become 9007199254740992.
  if (kind == fkCurrency) return param.SetAsCurrency(TCurrency::FromFloat(value));
  if (kind == fkComp) return param.SetAsLargeInt(Round<int64_t>(value));

  const auto number = static_cast<double>(value);
  // Only a finite value that overflows is refused. An infinity that was passed in goes through as
  // one.
  if (std::isinf(number) && !std::isinf(value)) {
    throw EConvertError(Format("The value of %s is too large for a double", entry.PropertyName()));
  }
  if (!LedraIsNativeDateTime(entry)) return param.SetAsFloat(number);
  if (kind == fkDate) return param.SetAsDate({number});
  if (kind == fkTime) return param.SetAsTime({number});
  param.SetAsDateTime({number});
}

long double LedraGetFloatFieldValue(const TField& field, const TOPFieldMap& entry) {
  const TOPFloatKind kind = LedraFloatKind(entry);
  if (kind == fkCurrency) return static_cast<long double>(field.AsCurrency().Scaled()) / TCurrency::Scale;
  if (kind == fkComp) return field.AsLargeInt();
  // Mirrors the choice in LedraSetFloatParam; the two must change together, or a value is read
  // back as another type than it was written.
  return LedraIsNativeDateTime(entry) ? field.AsDateTime().Days : field.AsFloat();
}

}  // namespace ledra
