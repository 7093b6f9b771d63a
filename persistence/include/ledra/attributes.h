// The attributes with which a class describes its mapping to TAttributePersister.
//
//   t.Attributes(OPTableName("Orders"), OPIndex("Title", "ix_title"));
//   t.Property("Id", &TOrder::Id, OPFieldOptions{foInKey, foAutoInc});
//
// Read them through Attributes() of a TClassInfo or a TMember. A list of members names properties or columns,
// with commas between them.

#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include <kiv/reflect/reflect.h>
#include <ledra/fields.h>

namespace ledra {

// ---- Of a class; its descendants do not inherit them ----

struct OPTableName : TCustomAttribute {
  explicit OPTableName(std::string_view tableName) : TableName(tableName) {}
  std::string TableName;
};

// Which members are looked at; by default the published ones.
struct OPVisibility : TCustomAttribute {
  explicit OPVisibility(TVisibilityClasses visibility) : Visibility(visibility) {}
  OPVisibility(std::initializer_list<TVisibilityClass> visibility) : Visibility(visibility) {}
  TVisibilityClasses Visibility;
};

// pkProperties, the default, also maps every TNullable field. Of such a field's attributes it honours only
// OPSkip and OPFieldName.
enum TOPPersistKind : uint8_t { pkProperties, pkFields, pkBoth };

struct OPPersistKind : TCustomAttribute {
  explicit OPPersistKind(TOPPersistKind kind) : Kind(kind) {}
  TOPPersistKind Kind;
};

// The key's columns keep the order of the field map.
struct OPPrimaryKey : TCustomAttribute {
  explicit OPPrimaryKey(std::string_view fields, std::string_view constraintName = {})
      : Fields(fields), ConstraintName(constraintName) {}
  std::string Fields;
  std::string ConstraintName;
};

// A class may have several.
struct OPIndex : TCustomAttribute {
  OPIndex(std::string_view fields, std::string_view name) : Fields(fields), Name(name) {}
  std::string Fields;
  std::string Name;
};

// ---- Of a property or a field ----

struct OPFieldName : TCustomAttribute {
  explicit OPFieldName(std::string_view fieldName) : FieldName(fieldName) {}
  std::string FieldName;
};

// The member has no column.
struct OPSkip : TCustomAttribute {};

// Added to foInSelect, foInInsert and foInUpdate.
struct OPFieldOptions : TCustomAttribute {
  explicit OPFieldOptions(TOPFieldOptions options) : Options(options) {}
  OPFieldOptions(std::initializer_list<TOPFieldOption> options) : Options(options) {}
  TOPFieldOptions Options;
};

struct OPSequence : TCustomAttribute {
  explicit OPSequence(std::string_view sequenceName) : SequenceName(sequenceName) {}
  std::string SequenceName;
};

struct OPSize : TCustomAttribute {
  explicit OPSize(int maxSize, int minSize = 0) : MaxSize(maxSize), MinSize(minSize) {}
  int MaxSize;
  int MinSize;
};

struct OPUnique : TCustomAttribute {};

// The column's default, as text. For integers other than uint64_t, floats, strings and Booleans.
struct OPDefault : TCustomAttribute {
  explicit OPDefault(std::string_view value) : Value(value) {}
  std::string Value;
};

// The column holds the key of a parent: a class that is registered before this one, or this one itself.
struct OPRelation : TCustomAttribute {
  explicit OPRelation(std::string_view parentClassName, std::string_view constraintName = {},
                      bool dbCascade = false)
      : ParentClassName(parentClassName), ConstraintName(constraintName), DBCascade(dbCascade) {}
  std::string ParentClassName;
  std::string ConstraintName;
  bool DBCascade;
};

// Drops an "F" before a capital: FName gives "Name", while Fred stays.
constexpr std::string_view FieldToColumnName(std::string_view name) {
  return name.substr(name.size() > 1 && name[0] == 'F' && IsAsciiUpper(name[1]) ? 1 : 0);
}

}  // namespace ledra
