/*
 * Sorts mapped members by their options and property kinds, and reads or writes them for saves and
 * deletes. Nothing is kept here between calls; changes go into the object or the parameters that
 * are passed in. An update needs a fixed order: ReadVersion before AdvanceVersion overwrites the
 * member, and BindMembers last, so that the new version and the stamps reach the statement.
 */
#include "manager/members.h"

#include <algorithm>

#include <kiv/core/guid.h>
#include <kiv/core/text.h>
#include <ledra/fieldvalue.h>
#include <ledra/manager.h>

namespace ledra {
namespace {

// The braced form has 38 characters; cutting off the first and the last leaves 36.
std::string NewVersionText() {
  const std::string braced = TGuid::Random().ToString();
  return LowerCase(std::string_view(braced).substr(1, braced.size() - 2));
}

// A registered name wins. Otherwise TOrder gives OrderList, while a class called just T keeps its
// letter and gives TList.
std::string ListNameOr(std::string_view registered, TClass itemClass) {
  if (!registered.empty()) return std::string(registered);
  std::string_view name = itemClass->Name();
  if (name.size() > 1 && name[0] == 'T') name.remove_prefix(1);
  return Concat(name, "List");
}

}  // namespace

bool HasCompositeKey(const TOPFieldMapList& fieldMap) {
  return std::ranges::count_if(fieldMap.AsArray(), [](auto* entry) { return entry->Has(foInKey); }) > 1;
}

bool IsGeneratedField(const TOPFieldMap& entry) {
  return entry.Has(foUUID) || !entry.SequenceName.empty() || entry.OnGenerateValue != nullptr;
}

// The undo log records the members that pass this test before a write. An option that makes saving
// write a member must be listed here, or a rollback would leave the new value in the object.
bool IsManagerWrittenField(const TOPFieldMap& entry) {
  constexpr TOPFieldOptions Written{foInKey,     foAutoInc,   foCreatedAt,  foUpdatedAt,
                                    foCreatedBy, foUpdatedBy, foSoftDelete, foVersion};
  return entry.Options().ContainsAny(Written) || IsGeneratedField(entry);
}

void ClearNullMark(TObject& object, const TOPFieldMap& entry) {
  if (entry.Has(foNullable)) LedraSetPropNull(object, entry.PropertyName(), entry.PropInfo, false);
}

void WriteInteger(TObject& object, const TOPFieldMap& entry, int64_t value) {
  entry.Member(object).SetOrdinal(object, value);
  ClearNullMark(object, entry);
}

void WriteText(TObject& object, const TOPFieldMap& entry, std::string text) {
  entry.Member(object).SetText(object, std::move(text));
  ClearNullMark(object, entry);
}

void WriteMoment(TObject& object, const TOPFieldMap& entry, TDateTime moment) {
  entry.Member(object).SetFloat(object, moment.Days);
  ClearNullMark(object, entry);
}

TDbValue ReadVersion(const TObject& object, const TOPFieldMap& entry) {
  TParam version;
  LedraAssignVariant(entry.Member(object).GetValue(object), version);
  return version;
}

// Zero or empty text counts as unset, so a version that the caller has already filled in is kept.
void ApplyInitialVersion(TObject& object, const TOPFieldMap& entry) {
  const TMember& member = entry.Member(object);
  if (HoldsInteger(entry) && member.GetOrdinal(object) == 0) WriteInteger(object, entry, 1);
  if (HoldsText(entry) && member.GetText(object).empty()) WriteText(object, entry, NewVersionText());
}

void AdvanceVersion(TObject& object, const TOPFieldMap& entry) {
  if (HoldsText(entry)) WriteText(object, entry, NewVersionText());
  if (!HoldsInteger(entry)) return;
  const TMember& member = entry.Member(object);
  const int64_t old = member.GetOrdinal(object);
  // Adding 1 at the upper limit would leave the member's range, so a 32-bit 2147483647 is followed
  // by -2147483648.
  WriteInteger(object, entry, old == member.ValueType().Max ? member.ValueType().Min : old + 1);
}

// The old version has a parameter name of its own because the same statement also sets the column
// to the new version.
std::string VersionCondition(const TOPSQLBuilder& builder, const TOPFieldMap& entry) {
  return Concat(builder.Identifier(entry.FieldName(), itField), "=:", OldVersionParam);
}

void BindMembers(TParams& params, const TObject& object, const TOPFieldMapList& fields,
                 TOPPersister& persister, const TOPSQLBuilder& builder, const TOPManager* writer) {
  for (const TOPFieldMap* entry : fields.AsArray()) {
    TParam* param = params.FindParam(builder.FieldParamName(*entry));
    // The statement may use fewer columns than the list has fields; the rest are skipped.
    if (param == nullptr) continue;
    persister.PersistProperty(object, *entry, *param);
    // The check needs the parameter as PersistProperty has filled it, so it comes second.
    if (writer != nullptr) {
      LedraCheckColumnValue(*writer, "Save", object, *entry, *param,
                            LedraDecimalHoldsNaN(builder.SQLDialect()));
    }
  }
}

TObject* FindListProperty(const TObject& owner, std::string_view name) {
  const TMember* property = ClassOf(owner)->FindPublishedProperty(name);
  // The type is checked first, so a property that holds no object gives null instead of being read
  // as one.
  return property != nullptr && property->Type().Class() != nullptr ? property->GetObject(owner) : nullptr;
}

std::string ResolveChildListPropertyName(const TOPRelationDef& relation) {
  return ListNameOr(relation.ListProperty, relation.ChildClass);
}

// A class other than ClassA is taken for ClassB without a check, so callers must pass one of the
// two. A link from a class to itself is seen from side A.
TLinkSide::TLinkSide(const TOPManyToManyDef& link, TClass own)
    : OtherClass(own == link.ClassA ? link.ClassB : link.ClassA),
      OwnColumn(own == link.ClassA ? link.ForeignKeyA : link.ForeignKeyB),
      OtherColumn(own == link.ClassA ? link.ForeignKeyB : link.ForeignKeyA),
      ListProperty(own == link.ClassA ? link.ListPropertyA : link.ListPropertyB) {}

std::string TLinkSide::ListPropertyName() const { return ListNameOr(ListProperty, OtherClass); }

}  // namespace ledra
