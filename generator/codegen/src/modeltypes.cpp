// From schemas to Pascal types.

#include <kiv/core/format.h>
#include <kivcodegen/model.h>

#include "pairs.h"
#include "vocabulary.h"

namespace kivcodegen {
namespace {

using kiv::Concat;

// Maps a schema's type and format to a Pascal type. Codec is the stem of the conversion routines,
// as in StringFromJson, and the key in FBuiltIns. Rows with the same Codec must agree in
// PascalName and Kind, because only the first of them is registered.
struct TBuiltIn {
  std::string_view Type;
  std::string_view Format;  // Empty for any.
  std::string_view PascalName;
  TPascalKind Kind;
  std::string_view Codec;
};

// The first row that fits counts. 64-bit integers travel as strings, since many readers would round them as
// numbers.
constexpr TBuiltIn BuiltIns[] = {
    {"boolean", "", "boolean", pkBoolean, "Boolean"},
    {"integer", "uint32", "Int64", pkInt64, "WideInteger"},
    {"integer", "int64", "Int64", pkInt64, "WideInteger"},
    {"integer", "", "integer", pkInteger, "Integer"},
    {"number", "float", "single", pkSingle, "Single"},
    {"number", "", "double", pkDouble, "Double"},
    {"string", "int64", "Int64", pkInt64, "Int64"},
    {"string", "uint64", "UInt64", pkInt64, "UInt64"},
    {"string", "date", "TDateTime", pkDateTime, "DateOnly"},
    {"string", "date-time", "TDateTime", pkDateTime, "DateTime"},
    {"string", "google-datetime", "TDateTime", pkDateTime, "DateTime"},
    {"string", "", "string", pkString, "String"},
    {"", "", "TRawJson", pkOther, "RawJson"},
};

// "File" of TFile, and "String" of string.
std::string StemOf(const TTypeEntry& type) {
  return type.PascalName.starts_with('T') ? type.PascalName.substr(1) : PascalCase(type.PascalName);
}

// The names that generated code cannot do without, so that even a qualifier does not make them available.
const TNameScope& FixedNames() {
  static const TNameScope Names = [] {
    TNameScope names;
    names.ReserveAll(BasicNames);
    names.ReserveAll(RuntimeNames);
    return names;
  }();
  return Names;
}

// The type names that a schema gets only in a changed or qualified form. The further names come
// without their T, so "File" reserves TFile. The result keeps a pointer to FixedNames(), which is
// static and therefore outlives it.
TNameScope ReservedTypeNames(const kiv::TStrings& further) {
  TNameScope names(&FixedNames());
  for (const std::string_view name : kiv::Split(WellKnownTypes, ' ')) names.Reserve(Concat("T", name));
  for (const std::string& name : further) names.Reserve(Concat("T", kiv::Trim(name)));
  return names;
}

}  // namespace

TApiModel::TApiModel(const TOpenAPI& api, TGeneratorSettings settings)
    : Settings(std::move(settings)), FApi(api), FGlobals(&FixedNames()) {}

// Has to run before BuildSchemaTypes, because BuiltInTypeOf looks its rows up with at(). FBuiltIns
// keeps the addresses of entries in FTypes, as FSchemas, FArrays and the fields do, so FTypes must
// be a container that leaves its elements in place while it grows.
void TApiModel::RegisterBuiltInTypes() {
  for (const TBuiltIn& builtIn : BuiltIns) {
    // Rows such as the two of WideInteger share one entry and one pair of routines.
    if (FBuiltIns.contains(builtIn.Codec)) continue;
    FTypes.push_back({.PascalName = std::string(builtIn.PascalName),
                      .Kind = builtIn.Kind,
                      .Codec = std::string(builtIn.Codec)});
    FBuiltIns.emplace(builtIn.Codec, &FTypes.back());
    FGlobals.Reserve(Concat(builtIn.Codec, "FromJson"));
    FGlobals.Reserve(Concat(builtIn.Codec, "ToJson"));
  }
}

void TApiModel::BuildSchemaTypes(bool serverCode) {
  if (!FApi.Components) return;
  const std::vector<TSchema>& schemas = FApi.Components->Schemas;
  const auto aliases = PairsOf(Settings.TypeAliases);
  const TNameScope reserved = ReservedTypeNames(Settings.ReservedTypes);

  // All are named before any is filled: they refer to each other, and have the first pick of names.
  std::vector<TTypeEntry*> types;
  for (const TSchema& schema : schemas) {
    const std::string* alias = kiv::FindValue(aliases, schema.Name);
    // An alias changes only the Pascal name. DeclareSchema still files the type under the schema's
    // own name, so references go on finding it.
    types.push_back(&DeclareSchema(schema, alias != nullptr ? *alias : schema.Name, reserved));
  }
  for (size_t i = 0; i < schemas.size(); ++i)
    types[i]->Fields = BuildFields(schemas[i], *types[i], serverCode);

  // Fields are named last, so that none hides a type or routine which the methods of its class need.
  TNameScope inherited(&FGlobals);
  // Each class gets its own scope inside this one: two classes may both have a field Name, but no
  // field takes a global name. Within one class the properties "name" and "Name" become Name and
  // Name_.
  inherited.ReserveAll(MemberNames);
  inherited.ReserveAll(DtoMemberNames);
  for (TTypeEntry* type : types) {
    TNameScope members(&inherited);
    for (TModelField& field : type->Fields) field.PascalName = members.Claim(PascalCase(field.JsonName));
  }
}

// Names the type of a schema and enters it, still without fields. With TFile reserved, the schema
// "File" becomes TFileType, or stays TFile with NeedsQualifier set if the mode is rtmQualify.
// Names in FixedNames() get the suffix in both modes.
TTypeEntry& TApiModel::DeclareSchema(const TSchema& schema, std::string_view name,
                                     const TNameScope& reserved) {
  std::string wish = Sanitized(Concat("T", name));
  const bool isReserved = reserved.IsTaken(wish);
  const bool qualifies = isReserved && Settings.ReservedTypeMode == rtmQualify && !FixedNames().IsTaken(wish);
  if (isReserved && !qualifies) wish += "Type";

  TTypeEntry& type = FTypes.emplace_back(
      TTypeEntry{.SchemaName = schema.Name, .Kind = pkStruct, .NeedsQualifier = qualifies});
  // The names of the result record and the callback are claimed along with the type, since the
  // client's units build them from its PascalName without asking again.
  type.PascalName = FGlobals.Claim(wish, {{}, {"", "ServiceResult"}, {"", "ServiceCallback"}});
  // A schema without properties becomes another name for a built-in type and shares its routines.
  // A schema that is itself an array fits only the last row, so it turns into TRawJson.
  if (schema.Properties.empty()) {
    type.AliasOf = &BuiltInTypeOf(schema);
    type.Kind = type.AliasOf->Kind;
    type.Codec = type.AliasOf->Codec;
  }
  FSchemas.emplace(schema.Name, &type);
  return type;
}

// Leaves PascalName empty, as BuildSchemaTypes claims the field names once all global names are
// known. Fields that are not Written are still read: a client receives read-only properties but
// does not send them.
std::vector<TModelField> TApiModel::BuildFields(const TSchema& schema, const TTypeEntry& owner,
                                                bool serverCode) {
  std::vector<TModelField> fields;
  for (const TSchema& property : schema.Properties) {
    // Only a string property with its own list of values becomes an enum. The items of an array go
    // through TypeOf and stay strings.
    const bool isEnum = Settings.UseEnums && property.Type == "string" && !property.Enum.empty();
    fields.push_back({.JsonName = property.Name,
                      .Type = isEnum ? &DeclareEnum(property, owner) : &TypeOf(property),
                      .Written = serverCode || !property.ReadOnly});
  }
  return fields;
}

// A reference wins over whatever else the schema says. Arrays recurse, so the type of the items is
// entered in FTypes before the array's own. An array that does not describe its items falls
// through to TRawJson.
const TTypeEntry& TApiModel::TypeOf(const TSchema& schema) {
  if (!schema.Ref.empty()) return SchemaType(schema.Ref);
  if (schema.Type == "array" && !schema.Items.empty()) return ArrayOf(TypeOf(schema.Items.front()));
  return BuiltInTypeOf(schema);
}

const TTypeEntry& TApiModel::BuiltInTypeOf(const TSchema& schema) const {
  const auto fits = [](std::string_view wanted, std::string_view given) {
    return wanted.empty() || wanted == given;
  };
  // The search needs no end check, because the last row fits everything. An integer of format
  // "int32" passes the rows for uint32 and int64 and stops at the plain integer; a string of an
  // unlisted format stops at string.
  const TBuiltIn* builtIn = BuiltIns;
  while (!fits(builtIn->Type, schema.Type) || !fits(builtIn->Format, schema.Format)) ++builtIn;
  return *FBuiltIns.at(std::string(builtIn->Codec));
}

const TTypeEntry& TApiModel::SchemaType(std::string_view name) const {
  const auto* type = kiv::FindValue(FSchemas, name);
  if (type == nullptr) throw ECodeGen(kiv::Format("Reference to an unknown schema: %s", name));
  return **type;
}

// An array of a built-in type is named after the way its items travel, since two of them may share a Pascal
// type: TDateOnlyArray and TDateTimeArray, TWideIntegerArray of numbers and TInt64Array of strings.
const TTypeEntry& TApiModel::ArrayOf(const TTypeEntry& element) {
  // The reference into the map stays good until the assignment below, since nothing in between
  // touches FArrays. A null slot means that this array type is new.
  const TTypeEntry*& array = FArrays[Concat(element.PascalName, " ", element.Codec)];
  if (array == nullptr) {
    // Comparing addresses tells a built-in type from a schema that is an alias of it. Both have
    // the codec String, but an alias TColor gives ColorArray where string itself gives
    // StringArray.
    const TTypeEntry* const* builtIn = kiv::FindValue(FBuiltIns, element.Codec);
    const std::string elementStem =
        builtIn != nullptr && *builtIn == &element ? element.Codec : StemOf(element);
    // One stem has to be free in all its uses: ColorArray stands for TColorArray,
    // ColorArrayFromJson, ColorArrayToJson and FreeColorArray.
    const std::string stem =
        FGlobals.Claim(elementStem + "Array", {{"T", ""}, {"", "FromJson"}, {"", "ToJson"}, {"Free", ""}});
    array = &FTypes.emplace_back(
        TTypeEntry{.PascalName = "T" + stem, .Kind = pkArray, .Codec = stem, .Element = &element});
  }
  return *array;
}

// The property "state" of TOrder with the value "open" gives TOrderState with OrderState_NotSet
// and OrderState_Open. Values are claimed globally because Pascal puts them in the scope of the
// unit, not of their type. If "Open" is listed as well, it becomes OrderState_Open_.
const TTypeEntry& TApiModel::DeclareEnum(const TSchema& property, const TTypeEntry& owner) {
  const std::string stem =
      FGlobals.Claim(StemOf(owner) + PascalCase(property.Name), {{"T", ""}, {"", "Texts"}});
  TTypeEntry& type = FTypes.emplace_back(TTypeEntry{.PascalName = "T" + stem, .Kind = pkEnum, .Codec = stem});
  // The value without a text comes first, so that it has the ordinal 0, and the table of texts
  // starts with an empty string.
  type.Values.push_back({"", FGlobals.Claim(stem + "_NotSet")});
  for (const std::string& text : property.Enum)
    type.Values.push_back({text, FGlobals.Claim(Concat(stem, "_", PascalCase(text)))});
  return type;
}

}  // namespace kivcodegen
