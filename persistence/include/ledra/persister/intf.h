#pragma once

#include <ledra/registry.h>

namespace ledra {

// An object that maps itself. The functions are those of TOPPersister.
class IOPFieldProvider {
 public:
  virtual ~IOPFieldProvider() = default;

  // Called on an object that is created for the purpose.
  virtual void PopulateFieldMap(TOPFieldMapList& fieldMap) = 0;
  virtual bool ApplyProperty(const TOPFieldMap& entry, const TField& field) = 0;
  virtual bool PersistProperty(const TOPFieldMap& entry, TParam& param) const = 0;
};

// Leaves everything to the object's IOPFieldProvider, and raises ELedraPersisterIntf if it has none.
class TInterfacePersister : public TOPPersister {
 public:
  void PopulateFieldMap(TClass type, TOPFieldMapList& fieldMap) override;
  bool ApplyProperty(TObject& object, const TOPFieldMap& entry, const TField& field) override;
  bool PersistProperty(const TObject& object, const TOPFieldMap& entry, TParam& param) override;
};

}  // namespace ledra
