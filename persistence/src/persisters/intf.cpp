/*
 * Leaves mapping, loading and saving to the persisted object itself, which must implement
 * IOPFieldProvider; an object that does not raises ELedraPersisterIntf.
 */
#include <ledra/persister/intf.h>

namespace ledra {
namespace {

template <class TProvider>
TProvider& ProviderOf(auto& object, const TOPPersister& persister, std::string_view method) {
  if (auto* provider = dynamic_cast<TProvider*>(&object)) return *provider;
  LedraRaiseError<ELedraPersisterIntf>(persister.ClassName(), method, SErrClassDoesNotSupportIOPFieldProvider,
                                       object.ClassName());
}

}  // namespace

void TInterfacePersister::PopulateFieldMap(TClass type, TOPFieldMapList& fieldMap) {
  // The provider is reached through an instance, so mapping needs one even before any object is
  // loaded. It is destroyed on return, so nothing put in the map may refer to it.
  const std::unique_ptr<TObject> prototype = OPFactory().CreateInstance(type);
  ProviderOf<IOPFieldProvider>(*prototype, *this, "PopulateFieldMap").PopulateFieldMap(fieldMap);
}

bool TInterfacePersister::ApplyProperty(TObject& object, const TOPFieldMap& entry, const TField& field) {
  return ProviderOf<IOPFieldProvider>(object, *this, "ApplyProperty").ApplyProperty(entry, field);
}

bool TInterfacePersister::PersistProperty(const TObject& object, const TOPFieldMap& entry, TParam& param) {
  return ProviderOf<const IOPFieldProvider>(object, *this, "PersistProperty").PersistProperty(entry, param);
}

}  // namespace ledra
