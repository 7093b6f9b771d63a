// The strategy that finds a class's columns and moves their values. The ready ones are in <ledra/persister/>.

#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <vector>

#include <kiv/core/stringlist.h>
#include <ledra/fields.h>

namespace ledra {

class TPersisterDef;

// A relation to a parent, which is registered once its child is.
struct TOPDeferredRelation {
  std::string ParentClassName;  // Plain, or qualified by its unit.
  std::string ForeignKey;
  std::string ConstraintName;
  bool DBCascade = false;
};

// What a class says about its table beyond the columns.
struct TOPTableDeclarations {
  TOPIndexDefArray Indexes;
  std::string PKConstraint;
  std::vector<TOPDeferredRelation> DeferredRelations;
  bool KeyResolved = false;  // The class has named its key, so the registry looks for none.
};

// A persister lives for one registration or operation, on one thread.
class TOPPersister : public TObject {
 public:
  // The class's name without a leading "T" or "t": TOrder gives "Order", but also Ticket "icket". A
  // descendant with another rule hides this function.
  static std::string GetTableName(TClass type);

  virtual void ApplyOptions(const TStrings& /*options*/) {}

  // Adds an entry for each mapped member.
  virtual void PopulateFieldMap(TClass type, TOPFieldMapList& fieldMap) = 0;

  // What else PopulateFieldMap has found.
  virtual TOPTableDeclarations Declarations() const { return {}; }

  // Copy a column into the object, and a member into a parameter.
  virtual bool ApplyProperty(TObject& object, const TOPFieldMap& entry, const TField& field) = 0;
  virtual bool PersistProperty(const TObject& object, const TOPFieldMap& entry, TParam& param) = 0;

  // Called once the field map is built.
  virtual void AfterRegister(TPersisterDef& /*def*/) {}
};

// A class of persisters as a value.
struct TOPPersisterInfo {
  std::unique_ptr<TOPPersister> (*Create)();
  std::string (*GetTableName)(TClass type);
};
using TOPPersisterClass = const TOPPersisterInfo*;

template <std::derived_from<TOPPersister> T>
TOPPersisterClass PersisterClassOf() {
  static constexpr TOPPersisterInfo Info{
      []() -> std::unique_ptr<TOPPersister> { return std::make_unique<T>(); }, &T::GetTableName};
  return &Info;
}

// A class that implements this supplies its key itself, and needs no entry with foInKey.
class IOPPrimaryKey {
 public:
  virtual ~IOPPrimaryKey() = default;

  // In the order of the key's columns.
  virtual TUTF8StringArray GetPrimaryKeyValues(const TObject& object) const = 0;
};

}  // namespace ledra
