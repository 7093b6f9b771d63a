#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <ledra/registry.h>

namespace ledra {

// The child's table has a column that holds the parent's key.
class TOPRelationDef : public TCollectionItem {
 public:
  void Assign(const TPersistent& source) override;

  TClass ParentClass = nullptr;
  TClass ChildClass = nullptr;
  std::string ForeignKey;      // The child's column.
  std::string ConstraintName;  // Derived where it is empty.
  bool DBCascade = false;      // The database deletes the children with their parent.
  std::string ListProperty;    // The parent's list of children; may be empty.
};

using TOPRelationDefs = TCollectionOf<TOPRelationDef>;
using TOPRelationDefArray = std::vector<TOPRelationDef*>;

// At most one relation for each parent and child. Classes count exactly: a descendant has none of its
// ancestor's relations. There is no lock, so register at start-up.
class TOPRelationRegistry : public TOPRegistryClient, public TOPSingleton<TOPRelationRegistry, ssRegistries> {
 public:
  using TOPRegistryClient::TOPRegistryClient;

  // Empties the shared instance, if it exists and works on the shared registry of persisters.
  static void ClearGlobalRelations();

  // Raises ELedraRelation unless both classes are registered, the pair is new and the child has that column.
  TOPRelationDef& RegisterRelationship(TClass parent, TClass child, std::string_view foreignKey,
                                       bool dbCascade = false, std::string_view listProperty = {});

  template <class TParent, class TChild>
  TOPRelationDef& RegisterRelationship(std::string_view foreignKey, bool dbCascade = false,
                                       std::string_view listProperty = {}) {
    return RegisterRelationship(ClassOf<TParent>(), ClassOf<TChild>(), foreignKey, dbCascade, listProperty);
  }

  void Clear();

  // In the order of registration, as are the results of the searches.
  const TOPRelationDefs& Relations() const;
  size_t RelationCount() const { return Relations().Count(); }

  std::optional<size_t> IndexOfRelation(TClass parent, TClass child) const;
  TOPRelationDef* FindRelation(TClass parent, TClass child) const;
  TOPRelationDefArray FindChildRelations(TClass parent) const;

  // The first relation of that child, or null.
  TOPRelationDef* FindParentRelation(TClass child) const;

  ELedraClass GetExceptionClass() const override { return ExceptionClass<ELedraRelation>; }

 protected:
  // Called at the first registration.
  virtual std::unique_ptr<TOPRelationDefs> CreateDefs() const { return std::make_unique<TOPRelationDefs>(); }

 private:
  friend TOPSingleton;
  [[noreturn]] void RefuseInstanceClass() const {
    RaiseError("SetInstanceClass", SErrRelationRegistryCreated);
  }

  std::unique_ptr<TOPRelationDefs> FDefs;
};

inline TOPRelationRegistry& OPRelationRegistry() { return TOPRelationRegistry::Instance(); }

}  // namespace ledra
