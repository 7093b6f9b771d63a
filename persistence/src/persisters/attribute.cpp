/*
 * Builds the field map of a class, and its table-level declarations, from the attributes on the
 * class and its members. PopulateFieldMap creates one TScan per call, which reads the class-wide
 * choices of visibility and persist kind, maps properties and fields into the caller's list, and
 * only then resolves key and index names against that list. Entries are created by helpers of the
 * base persisters and then refined from the member's attributes. A contradictory or unresolvable
 * declaration raises, while relations, indexes and the key constraint name are returned to be kept
 * in FDeclarations.
 */
#include <algorithm>

#include <kiv/core/numbertext.h>
#include <ledra/fieldvalue.h>
#include <ledra/persister/extrtti.h>

namespace ledra {
namespace {

constexpr std::string_view Method = "PopulateFieldMap";

// Blank parts are dropped, so "Id, ,Name" gives "Id" and "Name". The results are views into list
// and must not outlive it.
std::vector<std::string_view> SplitNames(std::string_view list) {
  std::vector<std::string_view> names;
  for (const std::string_view part : Split(list, ',')) {
    if (!Trim(part).empty()) names.push_back(Trim(part));
  }
  return names;
}

// Returns a view of either the attribute's text or the fallback, so the caller must keep both
// alive while using it.
std::string_view ColumnName(const TMember& member, std::string_view fallback) {
  const auto* named = member.Attributes().Find<OPFieldName>();
  return named != nullptr ? named->FieldName : fallback;
}

// Surrounding blanks are allowed. The width in the message follows T, so int32_t reports 32 bits.
template <class T>
T ParseInteger(std::string_view text) {
  T value = 0;
  if (!TryParseInt(Trim(text), value))
    throw EConvertError(Format("not an integer of %u bits", 8 * sizeof value));
  return value;
}

// Empty for a kind that has no defaults.
TVariant ParseDefault(TTypeKind kind, const std::string& text) {
  // Integers go through the strict parser, floats and booleans through the variant conversion, and
  // string kinds keep the text untrimmed.
  if (kind == tkInteger) return ParseInteger<int32_t>(text);
  if (kind == tkInt64) return ParseInteger<int64_t>(text);
  if (kind == tkFloat) return TVariant(text).As<double>();
  if (kind == tkBoolean) return TVariant(text).As<bool>();
  return IsStringKind(kind) ? TVariant::WideString(text) : TVariant();
}

}  // namespace

// The walk over one class.
class TAttributePersister::TScan {
 public:
  TScan(TAttributePersister& persister, TClass type, TOPFieldMapList& fieldMap)
      : FPersister(persister), FType(type), FFieldMap(fieldMap) {
    if (const auto* visibility = type->Attributes().Find<OPVisibility>())
      FVisibility = visibility->Visibility;
    if (const auto* kind = type->Attributes().Find<OPPersistKind>()) FKind = kind->Kind;
  }

  // Callable only on an rvalue because it moves FFound out, which leaves the scan spent.
  TOPTableDeclarations Run() && {
    // Runs before anything is mapped, so a rejected nullable field leaves the field map as it was.
    CheckNullableFields();
    if (FKind != pkFields) ScanProperties();
    if (FKind != pkProperties) ScanFields();
    // Comes after the fields, so a column already taken by a field is not mapped a second time.
    if (FKind != pkFields) ScanExplicitProperties();
    // Only needed here, because under the other kinds ScanFields already maps the nullable fields.
    if (FKind == pkProperties) FPersister.ScanNullableRecordFields(FType, FFieldMap);
    // Key and index names are looked up in the finished map, so both steps must follow all the
    // scans.
    ResolvePrimaryKey();
    CollectIndexes();
    return std::move(FFound);
  }

 private:
  bool IsVisible(const TMember* member) const { return FVisibility.Contains(member->Visibility()); }

  // Under pkProperties a nullable field is mapped whatever its visibility, with only OPSkip and OPFieldName;
  // otherwise only if it is visible. What would be lost without a word raises.
  void CheckNullableFields() const {
    for (const TMember* field : FType->Fields()) {
      if (!field->IsNullable() || field->Attributes().Find<OPSkip>() != nullptr) continue;
      if (FKind != pkProperties && !IsVisible(field))
        Raise(SErrNullableFieldHidden, field->Name(), FType->Name());
      const std::string_view ignored = FKind == pkProperties ? IgnoredAttribute(*field) : "";
      if (!ignored.empty()) Raise(SErrNullableFieldAttribute, field->Name(), FType->Name(), ignored);
    }
  }

  // Returns the first match in this fixed order, or an empty view if there is none, so a field
  // with several such attributes is reported for one of them.
  static std::string_view IgnoredAttribute(const TMember& field) {
    const TAttributeList& attributes = field.Attributes();
    if (attributes.Find<OPSize>() != nullptr) return "OPSize";
    if (attributes.Find<OPFieldOptions>() != nullptr) return "OPFieldOptions";
    if (attributes.Find<OPUnique>() != nullptr) return "OPUnique";
    if (attributes.Find<OPDefault>() != nullptr) return "OPDefault";
    if (attributes.Find<OPRelation>() != nullptr) return "OPRelation";
    return attributes.Find<OPSequence>() != nullptr ? "OPSequence" : "";
  }

  // The published ones stand in where none is visible.
  void ScanProperties() {
    const bool anyVisible = std::ranges::any_of(FType->Properties(), [&](auto* p) { return IsVisible(p); });
    for (const TMember* property : FType->Properties()) {
      // With a visibility of private only and no private property, anyVisible is false and the
      // published properties are mapped instead.
      if (anyVisible ? !IsVisible(property) : property->Visibility() != vcPublished) continue;
      // Tested before CanMap, so OPSkip also excuses a property of an unsupported type, which
      // would raise there unless the map skips such types.
      if (IsSkipped(*property, "property")) continue;
      if (FPersister.CanMap(*property, IsSupportedTypeKind(property->Type().Kind), FFieldMap))
        MapProperty(*property);
    }
  }

  // A published property that names its column is mapped even where it is not visible.
  void ScanExplicitProperties() {
    for (const TMember* property : FType->Properties()) {
      const auto* named = property->Attributes().Find<OPFieldName>();
      if (property->Visibility() != vcPublished || named == nullptr) continue;
      // Either name being present means ScanProperties mapped this property already or another
      // member holds the column.
      if (FFieldMap.IndexOfFieldName(named->FieldName) || FFieldMap.IndexOfPropertyName(property->Name()))
        continue;
      // OPFieldName is known to be present here, so a property that also carries OPSkip raises in
      // IsSkipped. An unsupported kind is passed over without an error, unlike in ScanProperties.
      if (!IsSkipped(*property, "property") && IsSupportedTypeKind(property->Type().Kind))
        MapProperty(*property);
    }
  }

  void MapProperty(const TMember& property) {
    TOPFieldMap& entry =
        AddProperty(FFieldMap, property, ColumnName(property, property.Name()), FHasNullableIntf);
    ApplyMemberAttributes(entry, property, "property");
  }

  void ScanFields() {
    for (const TMember* field : FType->Fields()) {
      if (IsVisible(field)) ScanField(*field);
    }
  }

  void ScanField(const TMember& field) {
    // OPSkip excuses a record or a lazy member, but no field of tkOther.
    if (!FPersister.CanMap(field, field.Type().Kind != tkOther, FFieldMap) || IsSkipped(field, "field"))
      return;
    const std::string_view column = ColumnName(field, FieldToColumnName(field.Name()));
    // A field's entry uses its column as property name too, so it would clash with a property of
    // that name. A field with column "Name" raises beside a property Name, but if property Title
    // is mapped to column "Name", the next check quietly leaves the field out.
    if (FKind == pkBoth && FFieldMap.IndexOfPropertyName(column))
      Raise(SErrDuplicateMapping, column, FType->Name());
    if (FFieldMap.IndexOfFieldName(column)) return;
    // A nullable field passes whatever its outer kind, since AddFieldMember checks the kind of the
    // wrapped value. Standing after the column checks, this raises nothing for a field whose
    // column is already taken.
    if (!FPersister.CanMap(field, field.IsNullable() || IsSupportedTypeKind(field.Type().Kind), FFieldMap))
      return;

    TOPFieldMap& entry = AddFieldMember(FFieldMap, FType, field, column);
    ApplyMemberAttributes(entry, field, "field");
    // Must follow ApplyMemberAttributes, because foAsString, which may come from OPFieldOptions,
    // exempts a large set.
    FPersister.CheckSetSize(Method, entry, field, FType);
  }

  // OPSkip together with OPFieldName contradicts itself and raises instead of letting one of them
  // win.
  bool IsSkipped(const TMember& member, std::string_view noun) const {
    if (member.Attributes().Find<OPSkip>() == nullptr) return false;
    if (member.Attributes().Find<OPFieldName>() != nullptr)
      Raise(SErrSkipWithFieldName, noun, member.Name(), FType->Name());
    return true;
  }

  // The entry must already have its type information and column name, since the default is parsed
  // by PropertyKind and the relation records FieldName.
  void ApplyMemberAttributes(TOPFieldMap& entry, const TMember& member, std::string_view noun) {
    const TAttributeList& attributes = member.Attributes();
    if (const auto* options = attributes.Find<OPFieldOptions>()) entry.AddOptions(options->Options);
    if (const auto* sequence = attributes.Find<OPSequence>()) entry.SequenceName = sequence->SequenceName;
    if (const auto* size = attributes.Find<OPSize>()) {
      entry.MaxSize = size->MaxSize;
      entry.MinSize = size->MinSize;
    }
    if (attributes.Find<OPUnique>() != nullptr) entry.AddOptions({foUnique});
    if (const auto* text = attributes.Find<OPDefault>()) ApplyDefault(entry, text->Value, member, noun);
    if (const auto* relation = attributes.Find<OPRelation>()) {
      FFound.DeferredRelations.push_back(
          {relation->ParentClassName, entry.FieldName(), relation->ConstraintName, relation->DBCascade});
    }
  }

  void ApplyDefault(TOPFieldMap& entry, const std::string& text, const TMember& member,
                    std::string_view noun) const {
    try {
      // For a nullable field PropertyKind is that of the wrapped value, so the default "5" on a
      // nullable tkInteger is read as a 32-bit integer.
      entry.DefaultValue = ParseDefault(entry.PropertyKind(), text);
    } catch (const EConvertError& error) {
      Raise(SErrDefaultText, noun, member.Name(), FType->Name(), text, error.what());
    }
    // An empty result is how ParseDefault reports a kind without defaults. It is told apart from
    // bad text, which arrives as EConvertError.
    if (entry.DefaultValue.IsEmpty())
      Raise(SErrDefaultKind, noun, member.Name(), FType->Name(), TypeKindName(entry.PropertyKind()));
  }

  void ResolvePrimaryKey() {
    const auto* key = FType->Attributes().Find<OPPrimaryKey>();
    if (key == nullptr) return;
    // Set as soon as the attribute exists, even if its list names no field.
    FFound.KeyResolved = true;
    FFound.PKConstraint = key->ConstraintName;
    for (const std::string_view name : SplitNames(key->Fields)) {
      // Property names win over columns here, while CollectIndexes looks the other way round. If
      // property Code has column "Id" and property Id has column "Key", then "Id" means property
      // Id in a key but property Code in an index.
      TOPFieldMap* entry = FFieldMap.FindByPropertyName(name);
      if (entry == nullptr) entry = FFieldMap.FindByFieldName(name);
      if (entry == nullptr) Raise(SErrPrimaryKeyFieldNotFound, name, FType->Name());
      entry->AddOptions({foInKey});
    }
  }

  void CollectIndexes() {
    for (const OPIndex* index : FType->Attributes().FindAll<OPIndex>()) {
      TUTF8StringArray columns;
      for (const std::string_view name : SplitNames(index->Fields)) {
        const TOPFieldMap* entry = FFieldMap.FindByFieldName(name);
        if (entry == nullptr) entry = FFieldMap.FindByPropertyName(name);
        if (entry == nullptr) Raise(SErrIndexFieldNotFound, index->Name, name, FType->Name());
        columns.push_back(entry->FieldName());
      }
      // Indexes hold column names even where the attribute gave property names, joined by commas
      // without blanks.
      FFound.Indexes.push_back({Join(columns, ","), index->Name});
    }
  }

  [[noreturn]] void Raise(const auto&... message) const { FPersister.RaiseError(Method, message...); }

  TAttributePersister& FPersister;
  TClass FType;
  TOPFieldMapList& FFieldMap;
  // Without class attributes, the published properties are mapped.
  TVisibilityClasses FVisibility{vcPublished};
  TOPPersistKind FKind = pkProperties;
  // Initialized from FType, so it must stay declared after it.
  bool FHasNullableIntf = ClassHasNullableIntf(FType);
  TOPTableDeclarations FFound;
};

std::string TAttributePersister::GetTableName(TClass type) {
  const auto* named = type->Attributes().Find<OPTableName>();
  return named != nullptr ? named->TableName : TOPPersister::GetTableName(type);
}

void TAttributePersister::PopulateFieldMap(TClass type, TOPFieldMapList& fieldMap) {
  // Assigned only once the scan has finished, so a scan that raises leaves the earlier
  // declarations in place.
  FDeclarations = TScan(*this, type, fieldMap).Run();
}

// Lets the inherited ScanNullableRecordFields honour OPSkip, which it does not look at itself.
bool TAttributePersister::AcceptNullableRecordField(TClass, const TMember& field) const {
  return field.Attributes().Find<OPSkip>() == nullptr;
}

std::string TAttributePersister::NullableRecordColumnName(TClass, const TMember& field) const {
  return std::string(ColumnName(field, FieldToColumnName(field.Name())));
}

}  // namespace ledra
