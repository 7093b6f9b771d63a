// From a mapped member to the definition of its column.

#include <algorithm>
#include <charconv>

#include <kiv/core/text.h>
#include <kiv/reflect/reflect.h>
#include <ledra/ddl.h>
#include <ledra/fieldvalue.h>
#include <ledra/registry.h>

namespace ledra {
namespace {

bool IsStream(const TOPFieldMap& field) { return field.TypeInfo() != nullptr && field.TypeInfo()->IsStream; }

TClass ClassHeldBy(const TOPFieldMap& field) {
  return field.TypeInfo() == nullptr ? nullptr : field.TypeInfo()->Class();
}

bool IsStringList(const TOPFieldMap& field) {
  return ClassHeldBy(field) != nullptr && ClassHeldBy(field)->InheritsFrom(ClassOf<TStrings>());
}

// A class member whose column takes its type from another class's field. One without type
// information counts as a reference too, since both exclusions are false for it.
bool IsReference(const TOPFieldMap& field) {
  return field.PropertyKind() == tkClass && !IsStream(field) && !IsStringList(field);
}

// By way of a double, 0.1 would become 0.10000000149011612.
std::string ShortestText(float value) {
  // to_chars writes the fewest digits that read back as the same float and no terminator, so the
  // pointer that it returns marks the end of the text.
  char text[32];
  return {text, std::to_chars(text, std::end(text), value).ptr};
}

}  // namespace

// Keys and generated fields count as NOT NULL even if foRequired is absent. GetPropertyDefSQL
// writes NOT NULL for foRequired alone, so the two can differ for a key.
bool IsNotNullField(const TOPFieldMap& field) {
  return field.Options().ContainsAny({foInKey, foRequired, foAutoInc});
}

// A reference repeats the constraints of what it refers to, but a column can have only one default: the
// nearest.
std::string TOPDDLBuilder::GetPropertyDefSQL(std::string_view table, const TOPFieldMap& field) const {
  // Firebird and Oracle expect DEFAULT ahead of the column constraints; elsewhere it stays with
  // the constraints of the link that supplied it.
  const bool defaultComesFirst = IsFirebird() || SQLDialect() == dOracle;
  std::string constraints;
  std::string defaultClause;
  // Each link goes in front of the earlier ones, so the field's own constraints end up last. Take
  // a required integer with default 5 that refers to a unique one: the links give " NOT NULL
  // DEFAULT 5" and " UNIQUE", and the result is "INTEGER UNIQUE NOT NULL DEFAULT 5", or "INTEGER
  // DEFAULT 5 UNIQUE NOT NULL" where the default comes first.
  for (const TColumnRef& link : ReferenceChain(table, field)) {
    std::string own;
    if (link.Field->Has(foRequired)) own += " " + NullClause(false);
    if (link.Field->Has(foUnique)) own += " " + Keyword(kwUnique);
    // The walk starts at the field itself, so the first default found is the nearest and later
    // ones are skipped.
    if (defaultClause.empty()) {
      defaultClause = GetDefaultClauseSQL(*link.Field);
      if (!defaultComesFirst) own += defaultClause;
    }
    constraints.insert(0, own);
  }
  return Concat(ColumnType(table, field), defaultComesFirst ? defaultClause : "", constraints);
}

// The field, the one that it refers to, and so on to one that holds a value.
std::vector<TOPDDLBuilder::TColumnRef> TOPDDLBuilder::ReferenceChain(std::string_view table,
                                                                     const TOPFieldMap& field) const {
  // The chain starts with the field, so back() is valid for callers; a field that is no reference
  // yields a chain of one.
  std::vector<TColumnRef> chain = {{std::string(table), &field}};
  while (IsReference(*chain.back().Field)) {
    // These names refer into the vector's last element. The push_back below may move the elements,
    // so neither may be used after it.
    const auto& [owner, source] = chain.back();
    const TClass type = ClassHeldBy(*source);
    const std::string className = type == nullptr ? "(nil)" : type->Name();
    const TPersisterDef* definition = Registry().FindPersister(type);
    if (definition == nullptr) {
      RaiseError("GetClassField", SErrNoFieldsForClassRefPersister, source->PropertyName(), className, owner);
    }
    const std::string& property = source->ReferencedPropertyName();
    const TOPFieldMap* target = definition->FieldMap()->FindByPropertyName(property);
    // Meeting a field that is already in the chain means that the references run in a circle, such
    // as A to B to A. That raises the same error as a missing property; without the test the loop
    // would not end.
    const auto isTarget = [&](const TColumnRef& link) { return link.Field == target; };
    if (target == nullptr || std::any_of(chain.begin(), chain.end(), isTarget)) {
      RaiseError("GetClassField", SErrNoFieldsForClassRefField, source->PropertyName(), className, owner,
                 property);
    }
    chain.push_back({definition->GetTableName(), target});
  }
  return chain;
}

// Gives the type alone, without constraints or default. Enumerations and sets are stored as
// numbers unless foAsString asks for text.
std::string TOPDDLBuilder::ColumnType(std::string_view table, const TOPFieldMap& field) const {
  const bool asString = field.Has(foAsString);
  switch (field.PropertyKind()) {
    case tkInteger:
      return GetIntegerField(field, table);
    case tkInt64:
    case tkUInt64:
      return TypeSQL(GetDriver().GetBigIntTypeSQL());
    case tkBoolean:
      return GetBooleanField(field, table);
    case tkEnumeration:
      return asString ? GetStringField(field, table) : SmallIntTypeSQL();
    case tkSet:
      return asString ? GetStringField(field, table) : IntTypeSQL();
    case tkFloat:
      return GetFloatField(field, table);
    case tkChar:
    case tkWideChar:
    case tkShortString:
    case tkString:
    case tkUnicodeString:
      return GetStringField(field, table);
    case tkVariant:
      return MemoField();
    case tkClass:
      return GetClassField(field, table);
    // No return follows, so this relies on RaiseError not coming back.
    default:
      RaiseError("GetPropertyDefSQL", SErrUnsupportedPropertyType, TypeKindName(field.PropertyKind()));
  }
}

// Builds the whole definition and keeps just the type, so a broken reference raises here as well.
std::string TOPDDLBuilder::BaseType(std::string_view table, const TOPFieldMap& field) const {
  return ExtractBaseType(GetPropertyDefSQL(table, field));
}

std::string TOPDDLBuilder::GetClassField(const TOPFieldMap& field, std::string_view table) const {
  if (IsStream(field)) return BlobField();
  if (IsStringList(field)) return MemoField();
  // The last link is never a reference, so ColumnType comes back to this method at most once more,
  // for a stream or a string list.
  const TColumnRef target = ReferenceChain(table, field).back();
  return ColumnType(target.Table, *target.Field);
}

// MaxSize is here the largest value and not a number of digits: 32767 gives SMALLINT, 32768 gives
// INT, and 0 means no bound.
std::string TOPDDLBuilder::GetIntegerField(const TOPFieldMap& field, std::string_view table) const {
  if (field.MaxSize < 0) {
    RaiseError("GetIntegerField", SErrUnsupportedIntegerBound, table, field.FieldName(), field.MaxSize);
  }
  // An unsigned 32-bit value can reach 4294967295, beyond a signed INT. With a bound given, the
  // bound decides instead.
  if (field.MaxSize == 0 && LedraIsUnsigned32(field)) return TypeSQL(GetDriver().GetBigIntTypeSQL());
  return field.MaxSize > 0 && field.MaxSize <= INT16_MAX ? SmallIntTypeSQL() : IntTypeSQL();
}

std::string TOPDDLBuilder::GetStringField(const TOPFieldMap& field, std::string_view table) const {
  constexpr int ShortStringLength = 255;
  const TTypeKind kind = field.PropertyKind();
  const bool isOneCharacter = field.MaxSize == 0 && (kind == tkChar || kind == tkWideChar);
  // With no size given, a single character gets length 1, a short string 255 and other text the
  // default length. A negative size passes through unchanged and raises below.
  int length = isOneCharacter ? 1 : field.MaxSize;
  if (length == 0) length = kind == tkShortString ? ShortStringLength : DefaultStringFieldLength;
  if (length < 1) RaiseError("GetStringField", SErrUnableToGetStringLength, table, field.FieldName());
  const int longest = GetDriver().MaxCharacterLength();
  // A driver limit of 0 means that it sets none. Text longer than either limit becomes a memo
  // instead of being cut or refused.
  if (length > MaxStringFieldLength || (longest > 0 && length > longest)) return MemoField();

  // Fixed text loads without trailing spaces, so a VARCHAR holds it alike where a CHAR of its length cannot.
  const int longestFixed = GetDriver().MaxFixedCharacterLength();
  // Equal minimum and maximum mean fixed text: 10 and 10 give CHAR(10), 2 and 10 give VARCHAR(10).
  // If the driver's CHAR limit were 255, a fixed length of 300 would give VARCHAR(300).
  const bool fixed =
      (isOneCharacter || field.MinSize == length) && (longestFixed == 0 || length <= longestFixed);
  const std::string own = GetDriver().GetStringTypeSQL(fixed, length);
  return own.empty() ? Format("%s(%d)", Keyword(fixed ? kwChar : kwVarchar), length) : TypeSQL(own);
}

std::string TOPDDLBuilder::GetFloatField(const TOPFieldMap& field, std::string_view table) const {
  if (field.MaxSize < 0) {
    RaiseError("GetFloatField", SErrUnsupportedFloatBound, table, field.FieldName(), field.MaxSize);
  }
  const TSQLDriver& driver = GetDriver();
  const TOPFloatKind kind = LedraFloatKind(field);
  // Comes before the decimal test, so a size on a date or time field does not turn it into a
  // DECIMAL.
  if (LedraIsNativeDateTime(field)) return TypeSQL(driver.GetDateTimeTypeSQL(kind));
  // For a fraction, MaxSize is the precision and MinSize the scale: 10 and 2 give DECIMAL(10,2).
  // Without a size, or where the dialect needs a float instead, the kind of float decides.
  if (field.MaxSize > 0 && !NeedsFloatOverDecimal()) {
    return Format("%s(%d,%d)", Keyword(kwDecimal), field.MaxSize, field.MinSize);
  }
  switch (kind) {
    case fkUnknown:
      return Keyword(kwFloat);
    case fkSingle:
      return TypeSQL(driver.GetSingleTypeSQL());
    case fkComp:
      return TypeSQL(driver.GetBigIntTypeSQL());
    case fkCurrency:
      return TypeSQL(driver.GetCurrencyTypeSQL());
    default:
      return TypeSQL(driver.GetDoubleTypeSQL());
  }
}

std::string TOPDDLBuilder::GetBooleanField(const TOPFieldMap&, std::string_view) const {
  // The SMALLINT case takes the detour so that a driver's own name for the type is used.
  return GetBooleanKeyword() == kwSmallInt ? SmallIntTypeSQL() : Keyword(GetBooleanKeyword());
}

// Applies the lower-case option to type names that come from the driver, which do not pass through
// Keyword.
std::string TOPDDLBuilder::TypeSQL(std::string_view type) const {
  return Options.Contains(sboKeyWordsLowerCase) ? LowerCase(type) : std::string(type);
}

// An empty answer from the driver means that the standard keyword will do; the small integer, blob
// and memo types follow the same rule.
std::string TOPDDLBuilder::IntTypeSQL() const {
  const std::string own = GetDriver().GetIntTypeSQL();
  return own.empty() ? Keyword(kwINT) : TypeSQL(own);
}

std::string TOPDDLBuilder::SmallIntTypeSQL() const {
  const std::string own = GetDriver().GetSmallIntTypeSQL();
  return own.empty() ? Keyword(kwSmallInt) : TypeSQL(own);
}

std::string TOPDDLBuilder::BlobField() const {
  const std::string own = GetDriver().GetBlobTypeSQL();
  return own.empty() ? Keyword(GetBlobKeyword()) : TypeSQL(own);
}

std::string TOPDDLBuilder::MemoField() const {
  const std::string own = GetDriver().GetMemoTypeSQL();
  // The suffix belongs to the keyword; a driver's own type text has to be complete in itself.
  return own.empty() ? Keyword(GetMemoKeyword()) + GetMemoSuffix() : TypeSQL(own);
}

std::string TOPDDLBuilder::NullClause(bool nullable) const {
  return nullable ? Keyword(kwNull) : Words(kwNot, kwNull);
}

// The result starts with a space so that it can be appended directly to a type. No default gives
// an empty string, which GetPropertyDefSQL reads as "look further along the chain".
std::string TOPDDLBuilder::GetDefaultClauseSQL(const TOPFieldMap& field) const {
  if (field.DefaultValue.IsEmpty() || field.DefaultValue.IsNull()) return {};
  return " " + Words(kwDefault, DefaultLiteral(field));
}

std::string TOPDDLBuilder::DefaultLiteral(const TOPFieldMap& field) const {
  const TVariant& value = field.DefaultValue;
  const TSQLDriver& driver = GetDriver();
  const bool isMoment = value.Is<TDateTime>();
  const bool isFraction = value.Is<float>() || value.Is<double>() || value.Is<TCurrency>();
  // A plain number is accepted as a default for a date field and is read as a TDateTime, a count
  // of days, so 1.5 is noon of day one.
  if (LedraIsNativeDateTime(field) && (isMoment || isFraction)) {
    return driver.GetDateTimeLiteral(LedraFloatKind(field), {value.As<double>()});
  }
  if (isMoment) return driver.GetDateTimeLiteral(fkDateTime, value.As<TDateTime>());
  if (value.IsString()) return driver.QuoteStringLiteral(value.As<std::string>());
  if (value.Is<float>()) return ShortestText(value.As<float>());
  // Integers, doubles and currency values use the variant's own text. From here on the value is a
  // bool.
  if (!value.Is<bool>()) return value.As<std::string>();
  // TRUE and FALSE are written just where the column type is BOOLEAN; a SMALLINT or other
  // substitute gets 1 or 0.
  if (GetBooleanKeyword() == kwBoolean) return Keyword(value.As<bool>() ? kwTrue : kwFalse);
  return value.As<bool>() ? "1" : "0";
}

}  // namespace ledra
