/*
 * Records which pairs of classes are linked through a junction table. Both classes must already
 * have a persister in the associated registry, and a pair can be registered once, whichever class
 * is named first. The searches share that view of a pair and run over the collection, which is
 * created by the first registration.
 */
#include <ledra/m2m.h>

#include <ledra/logging.h>

#include "model/definitions.h"

namespace ledra {

void TOPManyToManyDef::Assign(const TPersistent& source) { AssignItem(*this, source); }

TOPManyToManyDef& TOPManyToManyRegistry::RegisterManyToMany(TClass classA, TClass classB,
                                                            std::string_view junctionTable,
                                                            std::string_view foreignKeyA,
                                                            std::string_view foreignKeyB, bool dbCascade,
                                                            std::string_view listPropertyA,
                                                            std::string_view listPropertyB) {
  constexpr std::string_view Method = "RegisterManyToMany";
  // All checks come before the collection is touched, so a refused registration leaves no
  // half-filled definition behind. The null tests must lead, because the later messages ask the
  // classes for their names.
  if (classA == nullptr) RaiseError(Method, SErrM2MNilClassA);
  if (classB == nullptr) RaiseError(Method, SErrM2MNilClassB);
  if (classA == classB) RaiseError(Method, SErrM2MSelfRelation, classA->Name());
  if (junctionTable.empty()) RaiseError(Method, SErrM2MEmptyJunctionTable);
  if (foreignKeyA.empty()) RaiseError(Method, SErrM2MEmptyForeignKeyA);
  if (foreignKeyB.empty()) RaiseError(Method, SErrM2MEmptyForeignKeyB);
  if (Registry().FindPersister(classA) == nullptr)
    RaiseError(Method, SErrM2MClassANotRegistered, classA->Name());
  if (Registry().FindPersister(classB) == nullptr)
    RaiseError(Method, SErrM2MClassBNotRegistered, classB->Name());
  // Finds the pair in either order: once A and B are linked, registering B and A is refused as
  // well.
  if (IndexOfDef(classA, classB)) RaiseError(Method, SErrDuplicateM2M, classA->Name(), classB->Name());

  if (!FDefs) FDefs = CreateDefs();
  // The sides are stored as given. Each foreign key and list property belongs to the class with
  // the same letter, so swapping the classes means swapping these too.
  TOPManyToManyDef& def = FDefs->Add();
  def.ClassA = classA;
  def.ClassB = classB;
  def.JunctionTable = junctionTable;
  def.ForeignKeyA = foreignKeyA;
  def.ForeignKeyB = foreignKeyB;
  def.DBCascade = dbCascade;
  def.ListPropertyA = listPropertyA;
  def.ListPropertyB = listPropertyB;
  Logger().LogInfo(this, "Registered M2M: %s <-> %s via %s", classA->Name(), classB->Name(), junctionTable);
  return def;
}

const TOPManyToManyDefs& TOPManyToManyRegistry::Defs() const { return ItemsOrNone(FDefs); }

// The order of the arguments does not matter, so a caller that needs to know which side a class is
// on must compare it with ClassA of the definition found.
std::optional<size_t> TOPManyToManyRegistry::IndexOfDef(TClass one, TClass other) const {
  return LastIndexWhere(Defs(), [&](const TOPManyToManyDef& def) {
    return (def.ClassA == one && def.ClassB == other) || (def.ClassA == other && def.ClassB == one);
  });
}

TOPManyToManyDef* TOPManyToManyRegistry::FindDef(TClass one, TClass other) const {
  const std::optional<size_t> index = IndexOfDef(one, other);
  return index ? &Defs()[*index] : nullptr;
}

// Finds the class on either side. The pointers refer to items of the collection and are good only
// while those items stay in it; the array itself is the caller's.
TOPManyToManyDefArray TOPManyToManyRegistry::FindDefsForClass(TClass type) const {
  return ItemsWhere(Defs(),
                    [&](const TOPManyToManyDef& def) { return def.ClassA == type || def.ClassB == type; });
}

}  // namespace ledra
