// A query built in code: its condition, order and paging.
//
//   TOPCriteria criteria;
//   criteria.Where("Total", opGreater, 100).AddAndIn("City", {"Oslo", "Bern"});
//   criteria.OrderBy("Total desc").Limit(20);
//
// Values become the parameters p1, p2 and so on, and are never written into the SQL. Names are those of
// properties or columns, and are looked up when the text is made. Errors are ELedra, and a call that fails
// adds no condition. For one thread at a time, also where it is const.

#pragma once

#include <concepts>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/reflect/varrec.h>
#include <ledra/fields.h>

namespace ledra {

// The last three need text. opLike and opNotLike take a pattern, in which a backslash escapes "%", "_" and
// itself, and stands for itself before any other character or at the end; opContains takes "%" and "_"
// literally.
enum TOPCompareOp : uint8_t {
  opEqual,
  opNotEqual,
  opLess,
  opLessOrEqual,
  opGreater,
  opGreaterOrEqual,
  opLike,
  opNotLike,
  opContains
};

// Values of mixed types in braces, or those of a container.
struct TOPValueList {
  TOPValueList() = default;
  TOPValueList(TVarRecList values) : Values(values) {}
  template <class TRange>
  requires(std::convertible_to<typename TRange::value_type, TVarRec> &&
           !std::convertible_to<TRange, TVariant>) TOPValueList(const TRange& values)
      : Values(std::begin(values), std::end(values)) {}

  std::vector<TVarRec> Values;
};

// Whether a name is ASCII words, each of letters, digits, "_" and "$", with single dots between them.
bool IsPlainIdentifier(std::string_view name);

// Each condition comes in three forms: Where... replaces the conditions so far, and AddAnd... and AddOr...
// join all of them with the new one. So a, AND b, OR c means (a AND b) OR c.
class TOPCriteria {
 public:
  static constexpr int32_t None = -1;

  TOPCriteria() = default;
  TOPCriteria(const TOPCriteria&) = delete;
  TOPCriteria& operator=(const TOPCriteria&) = delete;

  // An independent copy.
  std::unique_ptr<TOPCriteria> Clone() const;

  TOPCriteria& Where(std::string_view field, TOPCompareOp op, const TVariant& value);
  TOPCriteria& AddAnd(std::string_view field, TOPCompareOp op, const TVariant& value);
  TOPCriteria& AddOr(std::string_view field, TOPCompareOp op, const TVariant& value);

  TOPCriteria& WhereIsNull(std::string_view field);
  TOPCriteria& AddAndIsNull(std::string_view field);
  TOPCriteria& AddOrIsNull(std::string_view field);

  TOPCriteria& WhereIsNotNull(std::string_view field);
  TOPCriteria& AddAndIsNotNull(std::string_view field);
  TOPCriteria& AddOrIsNotNull(std::string_view field);

  // Nothing is in an empty list.
  TOPCriteria& WhereIn(std::string_view field, const TOPValueList& values);
  TOPCriteria& AddAndIn(std::string_view field, const TOPValueList& values);
  TOPCriteria& AddOrIn(std::string_view field, const TOPValueList& values);

  TOPCriteria& WhereNotIn(std::string_view field, const TOPValueList& values);
  TOPCriteria& AddAndNotIn(std::string_view field, const TOPValueList& values);
  TOPCriteria& AddOrNotIn(std::string_view field, const TOPValueList& values);

  // Exactly two values, the lower one first.
  TOPCriteria& WhereBetween(std::string_view field, const TOPValueList& bounds);
  TOPCriteria& AddAndBetween(std::string_view field, const TOPValueList& bounds);
  TOPCriteria& AddOrBetween(std::string_view field, const TOPValueList& bounds);

  // SQL that is used as it is, with one value for each "?" outside quotes. Never pass outside text as `sql`.
  TOPCriteria& WhereRaw(std::string_view sql, const TOPValueList& values = {});
  TOPCriteria& AddAndRaw(std::string_view sql, const TOPValueList& values = {});
  TOPCriteria& AddOrRaw(std::string_view sql, const TOPValueList& values = {});

  // These join the conditions that `sub` has now, in parentheses, and take over its order, its paging and
  // IncludeDeleted. They raise if both have a limit or an offset and the two differ.
  //
  // The first two take `sub` itself, which may be null. They leave it with the caller only if it is this
  // criteria, owns this one or has an owner already, all of which raise.
  TOPCriteria& AddAnd(std::unique_ptr<TOPCriteria>&& sub);
  TOPCriteria& AddOr(std::unique_ptr<TOPCriteria>&& sub);
  TOPCriteria& AddAndCopy(const TOPCriteria& sub);
  TOPCriteria& AddOrCopy(const TOPCriteria& sub);

  // Negates all conditions so far, if there are any.
  TOPCriteria& Not_();

  // Asks for soft-deleted rows too.
  TOPCriteria& IncludeDeleted();

  // Appends to the order: "Name, Age desc". `descending` is for the names that do not say.
  TOPCriteria& OrderBy(std::string_view fields, bool descending = false);

  // None, or a number of rows. A limit of 0 gives no rows.
  TOPCriteria& Limit(int32_t count);
  TOPCriteria& Offset(int32_t count);

  bool HasWhereClause() const { return FRoot.has_value(); }
  bool HasIncludeDeleted() const { return FIncludeDeleted; }
  int32_t GetLimitValue() const { return FLimit; }
  int32_t GetOffsetValue() const { return FOffset; }

  // The text after WHERE; and "ORDER BY ...". Either may be empty. A name must be in the field map or,
  // without one, a plain identifier. An escaper must escape with "!". `likeEscape` follows the patterns of
  // Like and NotLike, so that a backslash escapes in them: the driver's GetLikeEscapeSQL.
  std::string ToWhereSQL(const TOPFieldMapList* fieldMap = nullptr,
                         const TOPIdentifierFormatter& formatter = {}, const TOPLikeEscaper& escaper = {},
                         std::string_view likeEscape = {}) const;
  std::string ToOrderBySQL(const TOPFieldMapList* fieldMap = nullptr,
                           const TOPIdentifierFormatter& formatter = {}) const;

  // Bind these after ToWhereSQL, which completes them. There may be some that the text does not use.
  const TParams& Params() const { return FParams; }

 private:
  class TRenderer;

  enum TOPLogicalOp : uint8_t { loAnd, loOr };
  enum TOPNodeKind : uint8_t {
    nkComparison,
    nkLogical,
    nkNot,
    nkIsNull,
    nkIsNotNull,
    nkIn,
    nkNotIn,
    nkBetween,
    nkGroup,
    nkRaw
  };

  // Nodes refer to nodes and parameters by position, so that both can be appended to another criteria.
  struct TOPExprNode {
    TOPNodeKind Kind;
    TOPCompareOp CompareOp = opEqual;
    TOPLogicalOp LogicalOp = loAnd;
    std::string FieldName;  // The SQL of nkRaw.
    std::string Value;      // What opContains looks for.
    size_t Left = 0;        // Also the only child of nkNot and nkGroup.
    size_t Right = 0;
    size_t FirstParam = 0;
    size_t ParamCount = 0;
  };

  struct TOPOrderByItem {
    std::string FieldName;
    bool Descending;
  };

  size_t AddNode(TOPExprNode node);
  void AddParam(const TDbValue& value);
  TOPCriteria& Combine(TOPLogicalOp join, TOPExprNode node);
  TOPCriteria& TakeExpression(TOPCriteria& source);

  TOPCriteria& AddComparison(TOPLogicalOp join, std::string_view field, TOPCompareOp op,
                             const TVariant& value);
  TOPCriteria& AddCondition(TOPLogicalOp join, TOPNodeKind kind, std::string_view field,
                            const TOPValueList& values = {});
  TOPCriteria& AddOwned(TOPLogicalOp join, std::unique_ptr<TOPCriteria>& sub);
  TOPCriteria& AddCopy(TOPLogicalOp join, const TOPCriteria& sub);
  void MergeSettings(const TOPCriteria& sub);

  std::vector<TOPExprNode> FNodes;
  std::optional<size_t> FRoot;
  mutable TParams FParams;
  std::vector<TOPOrderByItem> FOrder;
  int32_t FLimit = None;
  int32_t FOffset = None;
  bool FIncludeDeleted = false;
  std::vector<std::unique_ptr<TOPCriteria>> FOwnedSubs;
  const TOPCriteria* FOwner = nullptr;
};

}  // namespace ledra
