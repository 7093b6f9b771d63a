/*
 * Extends the property-based persister to entries that are backed by fields, in particular
 * nullable ones. Mapping first takes the published properties and then adds the nullable fields
 * whose column is still free. On load and save, the entry's MemberKind decides between the
 * inherited property path and direct use of the shared value conversion.
 */
#include <ledra/persister/extrtti.h>

#include <ledra/fieldvalue.h>

namespace ledra {

void TExtRTTIPersister::PopulateFieldMap(TClass type, TOPFieldMapList& fieldMap) {
  TRTTIPersister::PopulateFieldMap(type, fieldMap);
  ScanNullableRecordFields(type, fieldMap);
}

bool TExtRTTIPersister::ApplyProperty(TObject& object, const TOPFieldMap& entry, const TField& field) {
  // The inherited path also maintains the null flag through PropInfo, which AddFieldMember does
  // not set. For other entries ApplyValue handles null by itself.
  if (entry.MemberKind == omkProperty) return TRTTIPersister::ApplyProperty(object, entry, field);
  ApplyValue(object, entry, field);
  return true;
}

bool TExtRTTIPersister::PersistProperty(const TObject& object, const TOPFieldMap& entry, TParam& param) {
  if (entry.MemberKind == omkProperty) return TRTTIPersister::PersistProperty(object, entry, param);
  PersistValue(object, entry, param);
  return true;
}

void TExtRTTIPersister::AfterRegister(TPersisterDef& def) {
  // The constructor is stored in the definition before the factory is registered, and a class
  // without one gets no default factory.
  def.DefaultConstructor = LedraFindDefaultConstructor(def.PersistedClass);
  if (def.DefaultConstructor != nullptr)
    OPFactory().RegisterDefaultFactory(def.PersistedClass, ExtRTTIConstructorFactory);
}

bool TExtRTTIPersister::AcceptNullableRecordField(TClass, const TMember&) const { return true; }

std::string TExtRTTIPersister::NullableRecordColumnName(TClass, const TMember& field) const {
  return std::string(FieldToColumnName(field.Name()));
}

void TExtRTTIPersister::ScanNullableRecordFields(TClass type, TOPFieldMapList& fieldMap) const {
  for (const TMember* field : type->Fields()) {
    if (!field->IsNullable() || !AcceptNullableRecordField(type, *field)) continue;
    const std::string column = NullableRecordColumnName(type, *field);
    // The column serves as property name too, so both must be free; an existing entry wins without
    // an error.
    if (!fieldMap.IndexOfPropertyName(column) && !fieldMap.IndexOfFieldName(column)) {
      AddFieldMember(fieldMap, type, *field, column);
    }
  }
}

TOPFieldMap& TExtRTTIPersister::AddFieldMember(TOPFieldMapList& fieldMap, TClass type, const TMember& field,
                                               std::string_view column) {
  // Checked before AddField, so a refused type leaves no half-built entry in the map.
  if (field.IsNullable() && !IsSupportedNullableKind(field.ValueType().Kind)) {
    throw ELedra(Format(SErrUnsupportedNullableType, type->Name(), field.Name(), field.ValueType().Name()));
  }
  TOPFieldMap& entry = fieldMap.AddField(column, column);
  // The type is that of the wrapped value, so a nullable integer has PropertyKind tkInteger and is
  // told apart by foNullable and omkNullableRecord.
  entry.SetTypeInfo(&field.ValueType());
  if (field.IsNullable()) entry.AddOptions({foNullable});
  entry.MemberKind = field.IsNullable() ? omkNullableRecord : omkField;
  entry.RttiMember = &field;
  return entry;
}

}  // namespace ledra
