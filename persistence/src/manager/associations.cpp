// Many-to-many links: loading the objects on the other side, and adding and removing junction rows.

#include <kiv/core/text.h>
#include <kiv/db/query.h>

#include "manager/members.h"
#include "manager/operation.h"

namespace ledra {
namespace {

constexpr std::string_view Method = "LoadAssociations";

}  // namespace

// The row that links two objects, or would.
class TOPManager::TJunctionRow {
 public:
  TJunctionRow(TOPManager& manager, const TObject& a, const TObject& b, std::string_view method)
      : FLink(manager.LinkBetween(ClassOf(a), ClassOf(b), method)),
        FA(a),
        FB(b),
        FKeyA(manager.KeyValueOf(a, method)),
        FKeyB(manager.KeyValueOf(b, method)),
        FConnection(manager.JunctionConnection(FLink)),
        FBuilder(manager.SQLBuilder()) {}

  TDbConnection& Connection() const { return FConnection; }
  std::string ClassNames() const { return Concat(FA.ClassName(), ", ", FB.ClassName()); }

  // `pattern` is given the table, the column of a and that of b.
  TDbQuery Query(std::string_view pattern) const {
    const TLinkSide side(FLink, ClassOf(FA));
    TDbQuery query(FConnection, Format(pattern, FBuilder.Identifier(FLink.JunctionTable, itTable),
                                       FBuilder.Identifier(side.OwnColumn, itField),
                                       FBuilder.Identifier(side.OtherColumn, itField)));
    query.ParamByName("ledra_fka").SetValue(FKeyA);
    query.ParamByName("ledra_fkb").SetValue(FKeyB);
    return query;
  }

  std::string Message(std::string_view pattern, std::string_view reason = {}) const {
    return Format(pattern, FA.ClassName(), FKeyA.AsString(), FB.ClassName(), FKeyB.AsString(),
                  FLink.JunctionTable, reason);
  }

 private:
  const TOPManyToManyDef& FLink;
  const TObject& FA;
  const TObject& FB;
  TParam FKeyA;
  TParam FKeyB;
  TDbConnection& FConnection;
  const TOPSQLBuilder& FBuilder;
};

void TOPManager::AddAssociation(const TObject& a, const TObject& b) {
  constexpr std::string_view Operation = "AddAssociation";
  const TJunctionRow row(*this, a, b, Operation);
  bool exists = false;
  TraceBegin(Operation, [&] { return row.ClassNames(); });
  RunInTransaction(Operation, [&] {
    RegisterConnectionForTransaction(row.Connection());
    TDbQuery probe = row.Query("SELECT 1 FROM %s WHERE %s = :ledra_fka AND %s = :ledra_fkb");
    RunQuery(probe, Operation);
    exists = !probe.Eof();
    try {
      if (!exists) row.Query("INSERT INTO %s (%s, %s) VALUES (:ledra_fka, :ledra_fkb)").ExecSQL();
    } catch (const EDatabaseError& error) {
      RaiseDBError(error, Operation, row.Message(SErrM2MAddFailed, error.what()));
    }
  });
  if (exists) RaiseOperationError(Operation, row.Message(SErrM2MDuplicateAssociation));
  TraceEnd(Operation);
}

void TOPManager::RemoveAssociation(const TObject& a, const TObject& b) {
  constexpr std::string_view Operation = "RemoveAssociation";
  const TJunctionRow row(*this, a, b, Operation);
  TraceBegin(Operation, [&] { return row.ClassNames(); });
  RunInTransaction(Operation, [&] {
    RegisterConnectionForTransaction(row.Connection());
    row.Query("DELETE FROM %s WHERE %s = :ledra_fka AND %s = :ledra_fkb").ExecSQL();
  });
  TraceEnd(Operation);
}

void TOPManager::LoadAssociations(TObject& owner, std::string_view propertyName) {
  const TOPManyToManyDefArray links = LinksOfProperty(ClassOf(owner), propertyName);
  if (links.size() != 1)
    RaiseError(Method, links.empty() ? SErrM2MPropertyNotFound : SErrM2MAmbiguousProperty, propertyName,
               owner.ClassName());
  TObject& list = AssociationListOf(owner, propertyName);
  TraceBegin(Method, [&] { return Concat(owner.ClassName(), ", ", propertyName); });
  DoLoadAssociations(owner, *links.front(), list);
  TraceEnd(Method);
}

void TOPManager::LoadAssociations(TObject& owner, TClass otherClass, std::string_view propertyName) {
  LinkBetween(ClassOf(owner), otherClass, Method);
  TOPManager::LoadAssociations(owner, otherClass, AssociationListOf(owner, propertyName));
}

void TOPManager::LoadAssociations(TObject& owner, TClass otherClass, TObject& list) {
  const TOPManyToManyDef& link = LinkBetween(ClassOf(owner), otherClass, Method);
  TraceBegin(Method, [&] { return Concat(owner.ClassName(), ", ", otherClass->Name()); });
  DoLoadAssociations(owner, link, list);
  TraceEnd(Method);
}

std::string TOPManager::BuildAssociationsSQL(const TPersisterDef& target, std::string_view junctionTable,
                                             std::string_view ownerColumn,
                                             std::string_view otherColumn) const {
  const TOPFieldMap& key = KeyEntryOf(target, Method);
  const TOPSQLBuilder& builder = SQLBuilder();
  const std::string table = target.GetTableName();
  const std::string isLinked =
      Concat(builder.QualifiedIdentifier(junctionTable, ownerColumn), " = :", ParentKeyParam);
  return Format("SELECT %s FROM %s INNER JOIN %s ON %s = %s WHERE %s",
                builder.GetSelectSQL(table, target.FieldMap()->AsArray(), {soFieldListOnly, soPrependTable}),
                builder.Identifier(table, itTable), builder.Identifier(junctionTable, itTable),
                builder.QualifiedIdentifier(junctionTable, otherColumn),
                builder.QualifiedIdentifier(table, key.FieldName()),
                CombineWhere({isLinked, GetSoftDeleteFilter(*target.FieldMap(), table)}));
}

const TOPManyToManyDef& TOPManager::LinkBetween(TClass one, TClass other, std::string_view method) const {
  if (other == nullptr) RaiseError(method, SErrLoadNilClass);
  const TOPManyToManyDef* link = M2MRegistry().FindDef(one, other);
  if (link == nullptr) RaiseError(method, SErrM2MRelationNotFound, one->Name(), other->Name());
  return *link;
}

TOPManyToManyDefArray TOPManager::LinksOfProperty(TClass owner, std::string_view propertyName) const {
  TOPManyToManyDefArray links = M2MRegistry().FindDefsForClass(owner);
  std::erase_if(
      links, [&](auto* link) { return !SameText(TLinkSide(*link, owner).ListPropertyName(), propertyName); });
  return links;
}

TObject& TOPManager::AssociationListOf(const TObject& owner, std::string_view propertyName) const {
  TObject* list = FindListProperty(owner, propertyName);
  if (list == nullptr) RaiseError(Method, SErrM2MPropertyNotFound, propertyName, owner.ClassName());
  return *list;
}

void TOPManager::DoLoadAssociations(const TObject& owner, const TOPManyToManyDef& link, TObject& list) {
  const TLinkSide side(link, ClassOf(owner));
  const TListLoad load = PrepareListLoad(list, side.OtherClass, Method);
  const std::string sql =
      BuildAssociationsSQL(load.Def, link.JunctionTable, side.OwnColumn, side.OtherColumn);
  if (TParams params; ClearForOwner(load, owner, params))
    RunListLoad(load, sql, JunctionConnection(link), &params);
}

}  // namespace ledra
