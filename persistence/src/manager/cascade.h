#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <kiv/db/query.h>
#include <ledra/manager.h>

namespace ledra {

inline constexpr std::string_view DeleteMethod = "Delete";

// Gives a soft-delete column its value: the moment, or true.
void SetSoftDeleteParam(TParam& param, const TOPFieldMap& mark, TDateTime moment);

// Deletes, or marks as deleted, all that depends on one row.
class TOPManager::TCascade {
 public:
  TCascade(TOPManager& manager, TDbConnection& connection, bool isSoft)
      : FManager(manager), FBuilder(manager.SQLBuilder()), FConnection(connection), FIsSoft(isSoft) {}

  // Whether anything but the database has to look after what depends on a row of that class.
  bool IsNeeded(TClass type) const;

  // Leaves the row itself to the caller.
  void Run(TClass type, const TDbValue& key);

 private:
  // Rows of one class: the one whose key is ":ledra_pk", or those whose keys a subquery on it selects.
  struct TRows {
    std::string Subquery;
    TDbValue Key;

    std::string ReferredBy(std::string_view column) const;
  };

  // The child side of a relation, with its names as SQL.
  struct TChild {
    const TOPRelationDef* Relation;
    const TOPFieldMapList* FieldMap;
    const TOPFieldMap* Mark;  // Null in a hard delete.
    std::string Table;
    std::string ForeignKey;
    std::string Key;  // Empty if it has none.

    std::string SelectKeys(const TRows& parents) const;
  };

  struct TLevel;

  void RemoveDependents(TClass type, const TRows& rows);
  std::vector<TChild> ChildrenOf(TClass type) const;
  void RemoveOtherChildren(const TChild& child, const TRows& parents);
  bool ClaimRow(TClass type, const TDbValue& key);
  void CutCycle(const TChild& child, const TDbValue& key);
  void RemoveLinks(TClass type, const TRows& rows);

  void RemoveWhere(const TChild& child, const std::string& condition, const TDbValue& key);
  void Execute(const TChild& child, const std::string& sql, const TDbValue& key);
  std::vector<TDbValue> SelectKeys(const std::string& sql, const TDbValue& key) const;

  TOPManager& FManager;
  const TOPSQLBuilder& FBuilder;
  TDbConnection& FConnection;
  bool FIsSoft;
  TClassArray FPath;  // The classes whose children are being removed.
  std::unordered_map<TClass, std::unordered_set<std::string>> FHandled;
};

}  // namespace ledra
