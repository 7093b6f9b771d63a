/*
 * Builds a query condition as an expression tree, together with its parameters, sort order and
 * paging. Nodes lie in one vector and refer to each other, and to their parameters, by index, with
 * FRoot marking the top. The Add methods join a condition to the current root, while the Where
 * methods replace the expression but keep order, paging and the deleted flag. Sub-criteria are
 * copied in with their indexes shifted, so later changes to them have no effect here.
 */
#include <ledra/criteria.h>

#include <algorithm>

#include <kiv/core/text.h>
#include <ledra/fieldvalue.h>

#include "query/placeholders.h"

namespace ledra {
namespace {

int32_t CheckedPaging(std::string_view what, int32_t count) {
  // None itself is accepted and removes an earlier setting.
  if (count < TOPCriteria::None) throw ELedra(Format(SErrCriteriaInvalidPaging, what, count, what));
  return count;
}

int32_t MergedPaging(std::string_view what, int32_t own, int32_t sub) {
  // A negative count means not set. Unset with 10 gives 10 through the maximum, 10 with 10 stays
  // 10, and 10 with 20 raises.
  if (own >= 0 && sub >= 0 && own != sub)
    throw ELedra(Format(SErrCriteriaConflictingPaging, what, sub, what, own));
  return std::max(own, sub);
}

}  // namespace

// Neither FOwner nor FOwnedSubs is copied, so the clone of an owned criteria is free to be added
// elsewhere. Node indexes stay valid because nodes and parameters are copied whole.
std::unique_ptr<TOPCriteria> TOPCriteria::Clone() const {
  auto clone = std::make_unique<TOPCriteria>();
  clone->FNodes = FNodes;
  clone->FRoot = FRoot;
  clone->FParams = FParams;
  clone->FOrder = FOrder;
  clone->FLimit = FLimit;
  clone->FOffset = FOffset;
  clone->FIncludeDeleted = FIncludeDeleted;
  return clone;
}

TOPCriteria& TOPCriteria::Where(std::string_view field, TOPCompareOp op, const TVariant& value) {
  // The condition is built in a temporary first, so if it is refused, the current expression
  // survives. The other Where methods work the same way.
  return TakeExpression(TOPCriteria().AddAnd(field, op, value));
}
TOPCriteria& TOPCriteria::AddAnd(std::string_view field, TOPCompareOp op, const TVariant& value) {
  return AddComparison(loAnd, field, op, value);
}
TOPCriteria& TOPCriteria::AddOr(std::string_view field, TOPCompareOp op, const TVariant& value) {
  return AddComparison(loOr, field, op, value);
}

TOPCriteria& TOPCriteria::WhereIsNull(std::string_view field) {
  return TakeExpression(TOPCriteria().AddAndIsNull(field));
}
TOPCriteria& TOPCriteria::AddAndIsNull(std::string_view field) {
  return AddCondition(loAnd, nkIsNull, field);
}
TOPCriteria& TOPCriteria::AddOrIsNull(std::string_view field) { return AddCondition(loOr, nkIsNull, field); }

TOPCriteria& TOPCriteria::WhereIsNotNull(std::string_view field) {
  return TakeExpression(TOPCriteria().AddAndIsNotNull(field));
}
TOPCriteria& TOPCriteria::AddAndIsNotNull(std::string_view field) {
  return AddCondition(loAnd, nkIsNotNull, field);
}
TOPCriteria& TOPCriteria::AddOrIsNotNull(std::string_view field) {
  return AddCondition(loOr, nkIsNotNull, field);
}

TOPCriteria& TOPCriteria::WhereIn(std::string_view field, const TOPValueList& values) {
  return TakeExpression(TOPCriteria().AddAndIn(field, values));
}
TOPCriteria& TOPCriteria::AddAndIn(std::string_view field, const TOPValueList& values) {
  return AddCondition(loAnd, nkIn, field, values);
}
TOPCriteria& TOPCriteria::AddOrIn(std::string_view field, const TOPValueList& values) {
  return AddCondition(loOr, nkIn, field, values);
}

TOPCriteria& TOPCriteria::WhereNotIn(std::string_view field, const TOPValueList& values) {
  return TakeExpression(TOPCriteria().AddAndNotIn(field, values));
}
TOPCriteria& TOPCriteria::AddAndNotIn(std::string_view field, const TOPValueList& values) {
  return AddCondition(loAnd, nkNotIn, field, values);
}
TOPCriteria& TOPCriteria::AddOrNotIn(std::string_view field, const TOPValueList& values) {
  return AddCondition(loOr, nkNotIn, field, values);
}

TOPCriteria& TOPCriteria::WhereBetween(std::string_view field, const TOPValueList& bounds) {
  return TakeExpression(TOPCriteria().AddAndBetween(field, bounds));
}
TOPCriteria& TOPCriteria::AddAndBetween(std::string_view field, const TOPValueList& bounds) {
  return AddCondition(loAnd, nkBetween, field, bounds);
}
TOPCriteria& TOPCriteria::AddOrBetween(std::string_view field, const TOPValueList& bounds) {
  return AddCondition(loOr, nkBetween, field, bounds);
}

TOPCriteria& TOPCriteria::WhereRaw(std::string_view sql, const TOPValueList& values) {
  return TakeExpression(TOPCriteria().AddAndRaw(sql, values));
}
// The SQL text travels in the field argument and ends up in the node's FieldName.
TOPCriteria& TOPCriteria::AddAndRaw(std::string_view sql, const TOPValueList& values) {
  return AddCondition(loAnd, nkRaw, sql, values);
}
TOPCriteria& TOPCriteria::AddOrRaw(std::string_view sql, const TOPValueList& values) {
  return AddCondition(loOr, nkRaw, sql, values);
}

TOPCriteria& TOPCriteria::AddAnd(std::unique_ptr<TOPCriteria>&& sub) { return AddOwned(loAnd, sub); }
TOPCriteria& TOPCriteria::AddOr(std::unique_ptr<TOPCriteria>&& sub) { return AddOwned(loOr, sub); }
TOPCriteria& TOPCriteria::AddAndCopy(const TOPCriteria& sub) { return AddCopy(loAnd, sub); }
TOPCriteria& TOPCriteria::AddOrCopy(const TOPCriteria& sub) { return AddCopy(loOr, sub); }

// Negates everything added so far: after a AND b it gives NOT (a AND b), and a later AddAnd joins
// outside the negation. Without an expression it does nothing.
TOPCriteria& TOPCriteria::Not_() {
  if (FRoot) FRoot = AddNode({.Kind = nkNot, .Left = *FRoot});
  return *this;
}

TOPCriteria& TOPCriteria::IncludeDeleted() {
  FIncludeDeleted = true;
  return *this;
}

// Appends to the existing order. The descending argument applies only to names without their own
// direction, so "Name DESC, Age" with false sorts Name down and Age up.
TOPCriteria& TOPCriteria::OrderBy(std::string_view fields, bool descending) {
  std::vector<TOPOrderByItem> items;
  for (const std::string_view untrimmed : Split(fields, ',')) {
    const std::string_view part = Trim(untrimmed);
    // If there is no blank, the search gives npos and the whole part is the name, with an empty
    // direction.
    const std::string_view name = part.substr(0, part.find_first_of(" \t"));
    const std::string_view direction = TrimLeft(part.substr(name.size()));
    if (name.empty() || !(direction.empty() || SameText(direction, "ASC") || SameText(direction, "DESC"))) {
      throw ELedra(Format(SErrCriteriaInvalidOrderBy, part));
    }
    items.push_back({std::string(name), direction.empty() ? descending : SameText(direction, "DESC")});
  }
  // Appended only after the whole list has parsed, so one bad part leaves the order unchanged.
  FOrder.insert(FOrder.end(), items.begin(), items.end());
  return *this;
}

TOPCriteria& TOPCriteria::Limit(int32_t count) {
  FLimit = CheckedPaging("limit", count);
  return *this;
}

TOPCriteria& TOPCriteria::Offset(int32_t count) {
  FOffset = CheckedPaging("offset", count);
  return *this;
}

// Returns an index rather than a pointer, since growth of the vector may move the nodes.
size_t TOPCriteria::AddNode(TOPExprNode node) {
  FNodes.push_back(std::move(node));
  return FNodes.size() - 1;
}

// The name follows from the position, the first being p1, so names stay unique when parameters of
// a sub-criteria are added.
void TOPCriteria::AddParam(const TDbValue& value) {
  FParams.Add(Concat("p", std::to_string(FParams.Count() + 1))).SetValue(value);
}

// Joins strictly in call order, not by SQL precedence: a, then OR b, then AND c gives (a OR b) AND
// c. The first condition becomes the root and its join is ignored.
TOPCriteria& TOPCriteria::Combine(TOPLogicalOp join, TOPExprNode node) {
  const size_t added = AddNode(std::move(node));
  FRoot = FRoot ? AddNode({.Kind = nkLogical, .LogicalOp = join, .Left = *FRoot, .Right = added}) : added;
  return *this;
}

// Nodes, parameters and root must move together because the indexes tie them to one another. The
// source is not usable as an expression afterwards.
TOPCriteria& TOPCriteria::TakeExpression(TOPCriteria& source) {
  FNodes = std::move(source.FNodes);
  FParams = std::move(source.FParams);
  FRoot = source.FRoot;
  return *this;
}

TOPCriteria& TOPCriteria::AddComparison(TOPLogicalOp join, std::string_view field, TOPCompareOp op,
                                        const TVariant& value) {
  // Relies on the enum order: opLike and the operators declared after it take text only.
  if (op >= opLike && !value.IsString()) throw ELedra(Format(SErrCriteriaLikeNeedsText, field));
  TParam param;
  LedraAssignVariant(value, param);
  AddParam(param);
  // The parameter was just added, so its index is the count less one. The text is also kept in the
  // node for opContains only.
  return Combine(join, {.Kind = nkComparison,
                        .CompareOp = op,
                        .FieldName = std::string(field),
                        .Value = op == opContains ? param.AsString() : "",
                        .FirstParam = FParams.Count() - 1,
                        .ParamCount = 1});
}

TOPCriteria& TOPCriteria::AddCondition(TOPLogicalOp join, TOPNodeKind kind, std::string_view field,
                                       const TOPValueList& values) {
  const size_t count = values.Values.size();
  // The counts are checked before any parameter is added, so a wrong count leaves the criteria
  // unchanged.
  if (kind == nkBetween && count != 2) throw ELedra(Format(SErrCriteriaBetweenCount, count));
  if (kind == nkRaw) {
    // Splitting gives one piece more than there are placeholders, so three pieces call for two
    // values.
    const size_t placeholders = SplitAtPlaceholders(field).size() - 1;
    if (placeholders != count) throw ELedra(Format(SErrCriteriaRawParamCount, field, placeholders, count));
  }
  // The values take consecutive positions from here, so first and count are enough to find them.
  // An empty nkIn list is accepted and has a count of 0.
  const size_t first = FParams.Count();
  for (const TVarRec& value : values.Values) {
    TParam param;
    LedraAssignVarRec(value, param);
    AddParam(param);
  }
  return Combine(join,
                 {.Kind = kind, .FieldName = std::string(field), .FirstParam = first, .ParamCount = count});
}

// Null is ignored. The checks run while the caller still holds the sub-criteria, so after one of
// them raises the caller keeps it.
TOPCriteria& TOPCriteria::AddOwned(TOPLogicalOp join, std::unique_ptr<TOPCriteria>& sub) {
  if (sub == nullptr) return *this;
  if (sub.get() == this) throw ELedra(MessageText(SErrCriteriaSelf));
  if (sub->FOwner == this) throw ELedra(MessageText(SErrCriteriaAlreadyOwned));
  if (sub->FOwner != nullptr) throw ELedra(MessageText(SErrCriteriaOwnedElsewhere));
  // Walks up the chain of owners, since taking in one of them would make it own itself.
  for (const TOPCriteria* owner = FOwner; owner != nullptr; owner = owner->FOwner) {
    if (owner == sub.get()) throw ELedra(MessageText(SErrCriteriaOwnerCycle));
  }
  // From here on the sub-criteria belongs to this call and is freed if AddCopy raises, for
  // instance on conflicting limits.
  std::unique_ptr<TOPCriteria> owned = std::move(sub);
  AddCopy(join, *owned);
  owned->FOwner = this;
  // Kept only for its lifetime, as the expression has been copied: pointers the caller still has
  // stay valid as long as this object lives.
  FOwnedSubs.push_back(std::move(owned));
  return *this;
}

TOPCriteria& TOPCriteria::AddCopy(TOPLogicalOp join, const TOPCriteria& sub) {
  if (&sub == this) throw ELedra(MessageText(SErrCriteriaSelf));
  // Comes first because it may raise, at which point no node or parameter has been added. It also
  // applies to a sub-criteria without conditions.
  MergeSettings(sub);
  if (!sub.FRoot) return *this;

  // With 3 nodes and 2 parameters here, a sub-criteria's a AND b at 0, 1 and 2 moves to 3, 4 and
  // 5, and its p1 and p2 become p3 and p4. Both shifts must be taken before anything is added.
  const size_t nodeShift = FNodes.size();
  const size_t paramShift = FParams.Count();
  for (const TParam& param : sub.FParams) AddParam(param);
  for (TOPExprNode node : sub.FNodes) {
    node.Left += nodeShift;
    node.Right += nodeShift;
    node.FirstParam += paramShift;
    AddNode(std::move(node));
  }
  // The group node keeps the sub-expression together as one operand of the join.
  return Combine(join, {.Kind = nkGroup, .Left = *sub.FRoot + nodeShift});
}

void TOPCriteria::MergeSettings(const TOPCriteria& sub) {
  // Held in a local until the offsets have merged too, so a conflict in either one changes
  // neither.
  const int32_t limit = MergedPaging("limit", FLimit, sub.FLimit);
  FOffset = MergedPaging("offset", FOffset, sub.FOffset);
  FLimit = limit;
  FIncludeDeleted = FIncludeDeleted || sub.FIncludeDeleted;
  for (const TOPOrderByItem& item : sub.FOrder) {
    const auto isSame = [&](const TOPOrderByItem& own) { return SameText(own.FieldName, item.FieldName); };
    // On the same field, compared without regard to case, this object's entry wins along with its
    // direction: own "Name ASC" with "Name DESC, Age" gives Name ascending, then Age.
    if (std::none_of(FOrder.begin(), FOrder.end(), isSame)) FOrder.push_back(item);
  }
}

}  // namespace ledra
