// The persisters that also map fields.

#pragma once

#include <string>
#include <string_view>

#include <ledra/attributes.h>
#include <ledra/nullable.h>
#include <ledra/persister/rtti.h>

namespace ledra {

// Maps the published properties and every TNullable field, and creates objects through a constructor that
// their class describes, if it has one.
//
// A field differs from a property in two ways: one that holds no object gets none by loading, and NULL leaves
// a Variant empty, not null.
class TExtRTTIPersister : public TRTTIPersister {
 public:
  void PopulateFieldMap(TClass type, TOPFieldMapList& fieldMap) override;
  bool ApplyProperty(TObject& object, const TOPFieldMap& entry, const TField& field) override;
  bool PersistProperty(const TObject& object, const TOPFieldMap& entry, TParam& param) override;
  void AfterRegister(TPersisterDef& def) override;

 protected:
  virtual bool AcceptNullableRecordField(TClass type, const TMember& field) const;
  virtual std::string NullableRecordColumnName(TClass type, const TMember& field) const;

  // Passes over a field whose name is taken.
  void ScanNullableRecordFields(TClass type, TOPFieldMapList& fieldMap) const;

  // The column's name is also the entry's property name. Raises ELedra for a nullable set, Variant or object.
  static TOPFieldMap& AddFieldMember(TOPFieldMapList& fieldMap, TClass type, const TMember& field,
                                     std::string_view column);
};

// Maps a class as the attributes of <ledra/attributes.h> say; without any, as TExtRTTIPersister does. Columns
// stand in the order of the properties, then of the fields.
class TAttributePersister : public TExtRTTIPersister {
 public:
  static std::string GetTableName(TClass type);

  void PopulateFieldMap(TClass type, TOPFieldMapList& fieldMap) override;
  TOPTableDeclarations Declarations() const override { return FDeclarations; }

 protected:
  bool AcceptNullableRecordField(TClass type, const TMember& field) const override;
  std::string NullableRecordColumnName(TClass type, const TMember& field) const override;

 private:
  class TScan;

  TOPTableDeclarations FDeclarations;
};

}  // namespace ledra
