// Dependents go before the rows that they refer to. The children of another class go in one statement, whose
// subquery grows by a level for each generation; that recursion is bounded by the number of classes. A class
// that refers to itself is walked row by row, and since the data decides how deep that goes, the walk keeps
// its own stack.

#include "manager/cascade.h"

#include <algorithm>

#include <kiv/core/text.h>

#include "manager/members.h"

namespace ledra {
namespace {

constexpr std::string_view KeyParam = "ledra_pk";

TDbQuery KeyQuery(TDbConnection& connection, std::string_view sql, const TDbValue& key) {
  TDbQuery query(connection, sql);
  query.ParamByName(KeyParam).SetValue(key);
  return query;
}

std::string EqualsKey(std::string_view column) { return Concat(column, " = :", KeyParam); }

}  // namespace

void SetSoftDeleteParam(TParam& param, const TOPFieldMap& mark, TDateTime moment) {
  if (mark.PropertyKind() == tkFloat) LedraSetFloatParam(param, mark, moment.Days);
  if (mark.PropertyKind() == tkBoolean) param.SetAsBoolean(true);
}

// How far the removal of what depends on some rows has come.
struct TOPManager::TCascade::TLevel {
  TRows Rows;
  const TChild* ReachedBy = nullptr;  // The self-reference that led to this row; null for the first level.
  size_t NextRelation = 0;
  std::vector<TDbValue> Pending;  // Children of the same class, from the relation before, in reverse.
};

std::string TOPManager::TCascade::TRows::ReferredBy(std::string_view column) const {
  return Subquery.empty() ? EqualsKey(column) : Concat(column, " IN (", Subquery, ")");
}

std::string TOPManager::TCascade::TChild::SelectKeys(const TRows& parents) const {
  return Concat("SELECT ", Key, " FROM ", Table, " WHERE ", parents.ReferredBy(ForeignKey));
}

bool TOPManager::TCascade::IsNeeded(TClass type) const {
  return std::ranges::any_of(FManager.RelationRegistry().FindChildRelations(type),
                             [&](auto* relation) { return FIsSoft || !relation->DBCascade; }) ||
         std::ranges::any_of(FManager.M2MRegistry().FindDefsForClass(type),
                             [](auto* link) { return !link->DBCascade; });
}

void TOPManager::TCascade::Run(TClass type, const TDbValue& key) {
  ClaimRow(type, key);
  RemoveDependents(type, {.Key = key});
}

void TOPManager::TCascade::RemoveDependents(TClass type, const TRows& rows) {
  if (std::ranges::count(FPath, type) > 0)
    FManager.RaiseError(DeleteMethod, SErrCascadeCycleDetected, type->Name());
  FPath.push_back(type);
  const std::vector<TChild> children = ChildrenOf(type);
  for (std::vector<TLevel> levels{{rows}}; !levels.empty();) {
    TLevel& level = levels.back();
    if (!level.Pending.empty()) {
      const TChild& child = children[level.NextRelation - 1];
      const TDbValue key = std::move(level.Pending.back());
      level.Pending.pop_back();
      if (ClaimRow(type, key)) {
        levels.push_back({{.Key = key}, &child});
      } else {
        CutCycle(child, key);
      }
    } else if (level.NextRelation < children.size()) {
      const TChild& child = children[level.NextRelation++];
      if (child.Relation->ChildClass != type) {
        RemoveOtherChildren(child, level.Rows);
      } else {
        level.Pending = SelectKeys(child.SelectKeys(level.Rows), level.Rows.Key);
        std::ranges::reverse(level.Pending);
      }
    } else {
      if (!FIsSoft) RemoveLinks(type, level.Rows);
      if (const TChild* self = level.ReachedBy) RemoveWhere(*self, EqualsKey(self->Key), level.Rows.Key);
      levels.pop_back();
    }
  }
  FPath.pop_back();
}

// The relations that the cascade has to follow.
auto TOPManager::TCascade::ChildrenOf(TClass type) const -> std::vector<TChild> {
  std::vector<TChild> children;
  for (const TOPRelationDef* relation : FManager.RelationRegistry().FindChildRelations(type)) {
    if (!FIsSoft && relation->DBCascade) continue;
    const TPersisterDef& def = FManager.DefinitionOf(relation->ChildClass, DeleteMethod);
    const TOPFieldMap* mark = FIsSoft ? def.FieldMap()->FindSoftDeleteField() : nullptr;
    if (FIsSoft && mark == nullptr) continue;
    const TOPFieldMap* key = def.FieldMap()->FindPrimaryKeyField();
    children.push_back({relation, def.FieldMap(), mark, FBuilder.Identifier(def.GetTableName(), itTable),
                        FBuilder.Identifier(relation->ForeignKey, itField),
                        key != nullptr ? FBuilder.Identifier(key->FieldName(), itField) : ""});
  }
  return children;
}

void TOPManager::TCascade::RemoveOtherChildren(const TChild& child, const TRows& parents) {
  TClass type = child.Relation->ChildClass;
  if (child.Key.empty()) {
    if (!FManager.RelationRegistry().FindChildRelations(type).empty())
      FManager.RaiseError(DeleteMethod, SErrCascadeChildNoPK, type->Name());
  } else if (!HasCompositeKey(*child.FieldMap)) {
    RemoveDependents(type, {child.SelectKeys(parents), parents.Key});
  } else if (IsNeeded(type)) {
    // One column of the key would also match the dependents of other rows.
    FManager.RaiseError(DeleteMethod, SErrCascadeCompositeKey, type->Name());
  }
  RemoveWhere(child, parents.ReferredBy(child.ForeignKey), parents.Key);
}

// False if the row has been met before.
bool TOPManager::TCascade::ClaimRow(TClass type, const TDbValue& key) {
  return FHandled[type].insert(key.AsString()).second;
}

// A row that is met again refers to one of its own descendants, or to itself, and a foreign key would keep
// that one from being deleted. The row is going anyway, so its reference can go first.
void TOPManager::TCascade::CutCycle(const TChild& child, const TDbValue& key) {
  const TOPFieldMap* reference = child.FieldMap->FindByFieldName(child.Relation->ForeignKey);
  if (FIsSoft || reference == nullptr || !reference->Has(foNullable)) return;
  Execute(child,
          Concat("UPDATE ", child.Table, " SET ", child.ForeignKey, " = NULL WHERE ", EqualsKey(child.Key)),
          key);
}

void TOPManager::TCascade::RemoveLinks(TClass type, const TRows& rows) {
  for (const TOPManyToManyDef* link : FManager.M2MRegistry().FindDefsForClass(type)) {
    if (link->DBCascade) continue;
    TDbConnection& connection = FManager.JunctionConnection(*link);
    FManager.RegisterConnectionForTransaction(connection);
    const auto remove = [&](const TRows& linked) {
      for (const auto& [side, column] :
           {std::pair(link->ClassA, &link->ForeignKeyA), {link->ClassB, &link->ForeignKeyB}}) {
        if (side != type) continue;
        const std::string sql = Concat("DELETE FROM ", FBuilder.Identifier(link->JunctionTable, itTable),
                                       " WHERE ", linked.ReferredBy(FBuilder.Identifier(*column, itField)));
        KeyQuery(connection, sql, linked.Key).ExecSQL();
      }
    };
    if (rows.Subquery.empty() || &connection == &FConnection) {
      remove(rows);
    } else {  // The subquery's tables are in another database.
      for (const TDbValue& key : SelectKeys(rows.Subquery, rows.Key)) remove({.Key = key});
    }
  }
}

void TOPManager::TCascade::RemoveWhere(const TChild& child, const std::string& condition,
                                       const TDbValue& key) {
  if (child.Mark == nullptr)
    return Execute(child, Concat("DELETE FROM ", child.Table, " WHERE ", condition), key);
  const std::string mark =
      Concat(FBuilder.Identifier(child.Mark->FieldName(), itField), " = :", LedraSoftDeleteParam);
  const std::string where = CombineWhere({condition, FManager.GetSoftDeleteFilter(*child.FieldMap)});
  Execute(child, Concat("UPDATE ", child.Table, " SET ", mark, " WHERE ", where), key);
}

void TOPManager::TCascade::Execute(const TChild& child, const std::string& sql, const TDbValue& key) {
  TDbQuery query = KeyQuery(FConnection, sql, key);
  if (child.Mark != nullptr)
    SetSoftDeleteParam(query.ParamByName(LedraSoftDeleteParam), *child.Mark, FManager.GetTimestamp());
  try {
    query.ExecSQL();
  } catch (const EDatabaseError& error) {
    FManager.RaiseDBError(error, DeleteMethod, SErrCascadeDeleteFailed, child.Relation->ChildClass->Name(),
                          child.Relation->ParentClass->Name(), error.what());
  }
}

std::vector<TDbValue> TOPManager::TCascade::SelectKeys(const std::string& sql, const TDbValue& key) const {
  std::vector<TDbValue> keys;
  TDbQuery query = KeyQuery(FConnection, sql, key);
  for (query.Open(); !query.Eof(); query.Next()) keys.push_back(query.Field(0));
  return keys;
}

}  // namespace ledra
