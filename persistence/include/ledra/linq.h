// Conditions written as expressions.
//
//   Load<TOrder>(manager, orders, Prop("Total") > 100 && !Prop("Title").Contains("test"));
//
// An operator leaves its operands as they are, so an expression can be used again. For one thread at a time.

#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <ledra/criteria.h>
#include <ledra/manager.h>

namespace ledra {

// Holds the criteria that the copies of an expression share.
class TOPLinqCtx {
 public:
  explicit TOPLinqCtx(std::unique_ptr<TOPCriteria> criteria) : FCriteria(std::move(criteria)) {}

  TOPCriteria* GetCriteria() const { return FCriteria.get(); }

  // Hands the criteria over, say to give it an order. The expression and its copies are then empty.
  std::unique_ptr<TOPCriteria> DetachCriteria() { return std::move(FCriteria); }

 private:
  std::unique_ptr<TOPCriteria> FCriteria;
};

// Using one that is empty raises ELedra.
struct TOPLinqExpr {
  std::shared_ptr<TOPLinqCtx> Ctx;
};

TOPLinqExpr Wrap(std::unique_ptr<TOPCriteria> criteria);
const TOPCriteria& ExprCriteria(const TOPLinqExpr& expression);

// To build a long chain in a loop without copying it each time, write `all = std::move(all) || next`.
TOPLinqExpr operator&&(TOPLinqExpr left, const TOPLinqExpr& right);
TOPLinqExpr operator||(TOPLinqExpr left, const TOPLinqExpr& right);
TOPLinqExpr operator!(TOPLinqExpr operand);

template <class T>
concept OrderedValue = std::convertible_to<const T&, TVariant> && !std::same_as<T, bool>;

// A property or column, which stands on the left of a comparison.
struct TOPLinqProp {
  TOPLinqExpr operator==(const TVariant& value) const { return Compare(opEqual, value); }
  TOPLinqExpr operator!=(const TVariant& value) const { return Compare(opNotEqual, value); }
  TOPLinqExpr operator<(const OrderedValue auto& value) const { return Compare(opLess, value); }
  TOPLinqExpr operator<=(const OrderedValue auto& value) const { return Compare(opLessOrEqual, value); }
  TOPLinqExpr operator>(const OrderedValue auto& value) const { return Compare(opGreater, value); }
  TOPLinqExpr operator>=(const OrderedValue auto& value) const { return Compare(opGreaterOrEqual, value); }

  TOPLinqExpr IsNull() const;
  TOPLinqExpr IsNotNull() const;
  TOPLinqExpr Like(std::string_view pattern) const { return Compare(opLike, pattern); }
  TOPLinqExpr NotLike(std::string_view pattern) const { return Compare(opNotLike, pattern); }
  TOPLinqExpr Contains(std::string_view text) const { return Compare(opContains, text); }

  std::string Name;

 private:
  TOPLinqExpr Compare(TOPCompareOp op, const TVariant& value) const;
};

inline TOPLinqProp Prop(std::string_view name) { return {std::string(name)}; }

// Appends the objects of that class for which the expression holds.
inline void Load(TOPManager& manager, TObject& list, TClass type, const TOPLinqExpr& expression) {
  manager.Load(list, type, ExprCriteria(expression));
}

template <class T>
void Load(TOPManager& manager, TObject& list, const TOPLinqExpr& expression) {
  Load(manager, list, ClassOf<T>(), expression);
}

}  // namespace ledra
