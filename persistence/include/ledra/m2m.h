#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <ledra/registry.h>

namespace ledra {

// A many-to-many link: a junction table with a column for the key of each side.
class TOPManyToManyDef : public TCollectionItem {
 public:
  void Assign(const TPersistent& source) override;

  TClass ClassA = nullptr;
  TClass ClassB = nullptr;
  std::string JunctionTable;
  std::string ForeignKeyA;
  std::string ForeignKeyB;
  bool DBCascade = false;     // The database deletes junction rows with either side.
  std::string ListPropertyA;  // A's list of Bs; may be empty.
  std::string ListPropertyB;
};

using TOPManyToManyDefs = TCollectionOf<TOPManyToManyDef>;
using TOPManyToManyDefArray = std::vector<TOPManyToManyDef*>;

// At most one link for each pair of classes, in either order. Classes count exactly. There is no lock, so
// register at start-up.
class TOPManyToManyRegistry : public TOPRegistryClient,
                              public TOPSingleton<TOPManyToManyRegistry, ssRegistries> {
 public:
  using TOPRegistryClient::TOPRegistryClient;

  // Raises ELedraManyToMany unless the classes are two, registered and not linked yet, and the three names
  // are given.
  TOPManyToManyDef& RegisterManyToMany(TClass classA, TClass classB, std::string_view junctionTable,
                                       std::string_view foreignKeyA, std::string_view foreignKeyB,
                                       bool dbCascade = false, std::string_view listPropertyA = {},
                                       std::string_view listPropertyB = {});

  template <class TA, class TB>
  TOPManyToManyDef& RegisterManyToMany(const auto&... details) {
    return RegisterManyToMany(ClassOf<TA>(), ClassOf<TB>(), details...);
  }

  // In the order of registration.
  const TOPManyToManyDefs& Defs() const;
  size_t DefCount() const { return Defs().Count(); }

  std::optional<size_t> IndexOfDef(TClass one, TClass other) const;
  TOPManyToManyDef* FindDef(TClass one, TClass other) const;

  // Those with the class on either side.
  TOPManyToManyDefArray FindDefsForClass(TClass type) const;

  ELedraClass GetExceptionClass() const override { return ExceptionClass<ELedraManyToMany>; }

 protected:
  // Called at the first registration.
  virtual std::unique_ptr<TOPManyToManyDefs> CreateDefs() const {
    return std::make_unique<TOPManyToManyDefs>();
  }

 private:
  friend TOPSingleton;
  [[noreturn]] void RefuseInstanceClass() const { RaiseError("SetInstanceClass", SErrM2MRegistryCreated); }

  std::unique_ptr<TOPManyToManyDefs> FDefs;
};

inline TOPManyToManyRegistry& OPM2MRegistry() { return TOPManyToManyRegistry::Instance(); }

}  // namespace ledra
