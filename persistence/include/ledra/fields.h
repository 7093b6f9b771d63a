// The field map of a class: which of its members go to which columns. It is built at registration and only
// read afterwards, so threads may share it.

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/collection.h>
#include <kiv/core/set.h>
#include <kiv/db/value.h>
#include <kiv/reflect/classinfo.h>
#include <ledra/types.h>

namespace kiv {
class TDbConnection;
}

namespace ledra {

// The names are those of mapping files.
enum TOPFieldOption : uint8_t {
  foInKey,
  foInSelect,
  foInInsert,
  foInUpdate,
  foRequired,  // NOT NULL.
  foAutoInc,   // The database generates the value.
  foUUID,      // A GUID is generated before the insert.
  foAsString,  // An enumeration or a set is stored by its names.
  foNullable,  // The member can be null.
  foUnique,
  foCreatedAt,
  foUpdatedAt,
  foCreatedBy,
  foUpdatedBy,
  foSoftDelete,       // Deleting sets this column and keeps the row.
  foVersion,          // For optimistic locking.
  foDateTimeAsFloat,  // A date or time is stored as its day number.
};
using TOPFieldOptions = TSet<TOPFieldOption, 32>;

enum TOPMemberKind : uint8_t { omkProperty, omkField, omkNullableRecord };

enum TOPFloatKind : uint8_t {
  fkUnknown,
  fkSingle,
  fkDouble,
  fkExtended,
  fkComp,
  fkCurrency,
  fkDateTime,
  fkDate,
  fkTime
};

// How dates and times are stored where foDateTimeAsFloat is not set. Change it at start-up, if at all.
enum TOPDateTimeStorage : uint8_t { dtsNative, dtsFloat };
inline TOPDateTimeStorage LedraDateTimeStorage = dtsNative;

class TOPFieldMap;

// Fills in the member before an insert.
using TOPValueGenerateEvent =
    std::function<void(TObject& object, const TOPFieldMap& entry, TDbConnection& connection)>;
using TOPIdentifierFormatter = std::function<std::string(std::string_view name)>;
using TOPLikeEscaper = std::function<std::string(std::string_view text)>;

struct TOPIndexDef {
  std::string Fields;  // Column names, separated by commas.
  std::string Name;
  bool operator==(const TOPIndexDef&) const = default;
};
using TOPIndexDefArray = std::vector<TOPIndexDef>;

// One mapped member. The setters raise EFieldMap, and change nothing, where kind and options would not go
// together or with those of the other entries.
class TOPFieldMap : public TCollectionItem {
 public:
  // The column's name, which follows the property's while it is empty.
  virtual const std::string& FieldName() const { return FFieldName.empty() ? FPropertyName : FFieldName; }
  virtual void SetFieldName(std::string_view name) { FFieldName = name; }

  virtual const std::string& PropertyName() const { return FPropertyName; }
  virtual void SetPropertyName(std::string_view name) { FPropertyName = name; }

  // For a member that holds an object of another registered class, the property of that class that gives the
  // column its type. It follows PropertyName while it is empty.
  const std::string& ReferencedPropertyName() const {
    return FReferenced.empty() ? PropertyName() : FReferenced;
  }
  void SetReferencedPropertyName(std::string_view name) { FReferenced = name; }

  TTypeKind PropertyKind() const { return FKind; }
  void SetPropertyKind(TTypeKind kind);

  // Null if only the kind is known. For a nullable it is that of the payload. Setting it sets the kind.
  const TTypeInfo* TypeInfo() const { return FTypeInfo; }
  virtual void SetTypeInfo(const TTypeInfo* type);

  TOPFieldOptions Options() const { return FOptions; }
  void SetOptions(TOPFieldOptions options);
  void AddOptions(TOPFieldOptions options) { SetOptions(FOptions | options); }
  bool Has(TOPFieldOption option) const { return FOptions.Contains(option); }

  // What reads and writes the value: RttiMember, or PropInfo, or else the object's published property of that
  // name. Where FindMember gives null, Member raises EPropertyError.
  const TMember* FindMember(const TObject& object) const;
  const TMember& Member(const TObject& object) const;

  void Assign(const TPersistent& source) override;
  std::string GetDisplayName() const override { return PropertyName(); }

  std::string TableName;
  std::string SequenceName;
  int MinSize = 0;  // With MaxSize: the length of text, the bound of an integer, or scale and precision.
  int MaxSize = 0;
  TVariant DefaultValue;
  TOPValueGenerateEvent OnGenerateValue;

  TOPMemberKind MemberKind = omkProperty;
  const TMember* PropInfo = nullptr;    // Of omkProperty.
  const TMember* RttiMember = nullptr;  // Of the other two kinds.

 private:
  void CheckOptions(TTypeKind kind, TOPFieldOptions options) const;
  void CheckKind(TTypeKind kind, TOPFieldOptions options) const;

  std::string FFieldName;
  std::string FPropertyName;
  std::string FReferenced;
  TTypeKind FKind = tkUnknown;
  const TTypeInfo* FTypeInfo = nullptr;
  TOPFieldOptions FOptions;
};

// The entries stay their list's.
using TOPFieldMapArray = std::vector<const TOPFieldMap*>;

class TOPFieldMapList : public TCollectionOf<TOPFieldMap> {
 public:
  TOPFieldOptions DefaultOptions;
  bool SkipUnsupported = false;  // Persisters pass over members that they cannot map, instead of raising.

  // An empty column name follows the property's. Raises EFieldMap, and adds nothing, if either name is taken
  // or the options are refused.
  TOPFieldMap& AddField(std::string_view fieldName, std::string_view propertyName);
  TOPFieldMap& AddField(std::string_view fieldName, std::string_view propertyName, TOPFieldOptions options,
                        TTypeKind kind = tkUnknown);

  // Valid until an entry is added or removed.
  const TOPFieldMapArray& AsArray() const { return FArray; }

  // The last entry of that name, in any case.
  std::optional<size_t> IndexOfFieldName(std::string_view name) const;
  std::optional<size_t> IndexOfPropertyName(std::string_view name) const;
  TOPFieldMap* FindByFieldName(std::string_view name) const;
  TOPFieldMap* FindByPropertyName(std::string_view name) const;

  // The first entry with that option, or null.
  TOPFieldMap* FindByOption(TOPFieldOption option) const;
  TOPFieldMap* FindPrimaryKeyField() const { return FindByOption(foInKey); }
  TOPFieldMap* FindSoftDeleteField() const { return FindByOption(foSoftDelete); }
  TOPFieldMap* FindVersionField() const { return FindByOption(foVersion); }

  // Copies the entries and SkipUnsupported, but not DefaultOptions.
  void Assign(const TPersistent& source) override;

 protected:
  void Notify(TCollectionItem& item, TCollectionNotification action) override;

 private:
  TOPFieldMapArray FArray;
};

// Puts "!" before every "!", "%" and "_", for LIKE ... ESCAPE '!'.
std::string LedraEscapeLikeText(std::string_view text);

// fkUnknown for an entry of another kind or without a TypeInfo.
TOPFloatKind LedraFloatKind(const TOPFieldMap& entry);

// Whether the entry is a date or time that the database stores as such.
bool LedraIsNativeDateTime(const TOPFieldMap& entry);

// The value of a member of tkFloat goes to a parameter, and comes from a column, as what its entry says that
// it is: a date, a time, an amount, a whole number or a double.
void LedraSetFloatParam(TParam& param, const TOPFieldMap& entry, long double value);
long double LedraGetFloatFieldValue(const TField& field, const TOPFieldMap& entry);

}  // namespace ledra
