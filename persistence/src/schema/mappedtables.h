// The registries seen by table, since several classes may share one.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/stringmap.h>
#include <ledra/m2m.h>
#include <ledra/registry.h>
#include <ledra/relations.h>

namespace ledra {

// A column or index that several of the classes have is taken from the first.
struct TMappedTable {
  std::string Name;
  std::vector<const TPersisterDef*> Classes;
  TOPFieldMapArray Fields;
  std::vector<TOPIndexDef> Indexes;
  std::vector<const TOPRelationDef*> Relations;  // Those in which it is the child.

  const TOPFieldMap* FindField(std::string_view name) const;
  const TOPIndexDef* FindIndex(std::string_view name) const;
  const std::string& PKConstraint() const { return Classes.front()->PKConstraint; }
};

// Everything is in the registries' order and borrowed from them. Names are the mapping's, in any case.
class TMappedTables {
 public:
  TMappedTables(const TOPRegistry& registry, const TOPRelationRegistry& relations,
                const TOPManyToManyRegistry& links);

  std::vector<TMappedTable> Tables;

  // Without those that only repeat, for other classes, a foreign key or a table that is there already.
  std::vector<const TOPRelationDef*> Relations;
  std::vector<const TOPManyToManyDef*> Junctions;

  const TMappedTable* Find(std::string_view name) const;
  const TMappedTable* Find(TClass type) const;
  const TOPManyToManyDef* FindJunction(std::string_view name) const;

 private:
  void AddClass(const TPersisterDef& definition);
  void AddRelation(const TOPRelationDef& relation);

  TTextMap<size_t> FByName;
  std::unordered_map<TClass, size_t> FByClass;
  TTextMap<const TOPManyToManyDef*> FJunctions;
};

}  // namespace ledra
