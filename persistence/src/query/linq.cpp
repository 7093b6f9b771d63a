/*
 * Builds criteria out of C++ expressions: the methods of TOPLinqProp each start an expression with
 * one condition, and the operators join or negate whole expressions. Copies of an expression share
 * one criteria, and a shared one is cloned before a change, so that an operand the caller still
 * holds keeps its meaning.
 */
#include <ledra/linq.h>

namespace ledra {
namespace {

TOPLinqExpr NewExpression() { return Wrap(std::make_unique<TOPCriteria>()); }

// The expression's criteria, to be changed. It is copied first unless nobody else could see the change.
TOPCriteria& Unshared(TOPLinqExpr& expression) {
  const TOPCriteria& criteria = ExprCriteria(expression);
  // For "a && b" with a named a, the parameter taken by value makes the count 2, so the criteria
  // is cloned. A temporary is moved in with a count of 1 and grows in place.
  if (expression.Ctx.use_count() > 1) expression = Wrap(criteria.Clone());
  return *expression.Ctx->GetCriteria();
}

}  // namespace

TOPLinqExpr Wrap(std::unique_ptr<TOPCriteria> criteria) {
  return {std::make_shared<TOPLinqCtx>(std::move(criteria))};
}

const TOPCriteria& ExprCriteria(const TOPLinqExpr& expression) {
  const TOPCriteria* criteria = expression.Ctx ? expression.Ctx->GetCriteria() : nullptr;
  if (criteria == nullptr) throw ELedra(MessageText(SErrLinqEmptyExpression));
  return *criteria;
}

TOPLinqExpr operator&&(TOPLinqExpr left, const TOPLinqExpr& right) {
  Unshared(left).AddAndCopy(ExprCriteria(right));
  return left;
}

TOPLinqExpr operator||(TOPLinqExpr left, const TOPLinqExpr& right) {
  Unshared(left).AddOrCopy(ExprCriteria(right));
  return left;
}

TOPLinqExpr operator!(TOPLinqExpr operand) {
  Unshared(operand).Not_();
  return operand;
}

TOPLinqExpr TOPLinqProp::IsNull() const {
  TOPLinqExpr expression = NewExpression();
  Unshared(expression).AddAndIsNull(Name);
  return expression;
}

TOPLinqExpr TOPLinqProp::IsNotNull() const {
  TOPLinqExpr expression = NewExpression();
  Unshared(expression).AddAndIsNotNull(Name);
  return expression;
}

TOPLinqExpr TOPLinqProp::Compare(TOPCompareOp op, const TVariant& value) const {
  TOPLinqExpr expression = NewExpression();
  Unshared(expression).AddAnd(Name, op, value);
  return expression;
}

}  // namespace ledra
