/*
 * Checks the SQL that criteria and expressions render, the input they refuse, and the map keyed by
 * pointers. Many cases compare a single string of the condition and its parameter values, so a
 * misnumbered placeholder and a misplaced value both show up. The refusals also check that a
 * failed call leaves the criteria, or the ownership of one, as it was.
 */
#include "manager/pointermap.h"
#include "manager/shop.h"

namespace ledra::managertest {
namespace {

// The condition, then the values of its parameters.
std::string Shown(const TOPCriteria& criteria) {
  std::string text = criteria.ToWhereSQL();
  for (const TParam& param : criteria.Params()) text += " | " + param.AsString();
  return text;
}

TEST(Criteria, RendersEachKindOfCondition) {
  using C = TOPCriteria;
  // The expected texts fix several rules: a change from AND to OR puts the earlier part in
  // parentheses, a second Where replaces the first, a copied criteria continues the parameter
  // numbers, and an empty list turns IN into 1=0 and NOT IN into 1=1. A question mark inside
  // quotes is no placeholder.
  const std::pair<std::string, std::string> cases[] = {
      {Shown(C().Not_()), ""},
      {Shown(C().Where("a", opGreater, 30).AddAnd("b", opEqual, "x").AddOr("c", opNotEqual, true)),
       "(a > :p1 AND b = :p2) OR c <> :p3 | 30 | x | True"},
      {Shown(C().WhereIsNull("a").AddOrIsNotNull("t.b").AddOrBetween("c", {1, 2.5}).Not_()),
       "NOT (a IS NULL OR t.b IS NOT NULL OR c BETWEEN :p1 AND :p2) | 1 | 2.5"},
      {Shown(C().WhereIn("a", {}).AddAndNotIn("a", {}).AddAndNotIn("_x$1", std::vector{1, 2})),
       "1=0 AND 1=1 AND _x$1 NOT IN (:p1,:p2) | 1 | 2"},
      {Shown(C().WhereIn("a", {"x", "y"})), "a IN (:p1,:p2) | x | y"},
      {Shown(C().Where("a", opLess, 9).WhereRaw("a = ? AND b = '?'", {1})), "(a = :p1 AND b = '?') | 1"},
      {Shown(C().Where("a", opContains, "50%_off!")), "a LIKE :p1 ESCAPE '!' | %50!%!_off!!%"},
      {Shown(C().Where("a", opEqual, 1).AddAndCopy(C().WhereIn("x", {2, 3}).AddOrRaw("y = ?", {4}))),
       "a = :p1 AND (x IN (:p2,:p3) OR (y = :p4)) | 1 | 2 | 3 | 4"},
      {C().OrderBy("Name, Age\tdesc").OrderBy("a, b ASC", true).ToOrderBySQL(),
       "ORDER BY Name, Age DESC, a DESC, b"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

TEST(Criteria, RefusesBadInputAndStaysAsItWas) {
  TOPCriteria criteria;
  criteria.Where("a", opEqual, 1).Limit(10);
  EXPECT_RAISES(criteria.AddAnd("a", opLike, 5), "needs text");
  EXPECT_RAISES(criteria.WhereBetween("a", {1}), "not 1");
  EXPECT_RAISES(criteria.AddOrRaw("a = ?", {1, 2}), "1 placeholders, but 2 values");
  EXPECT_RAISES(criteria.AddAndCopy(TOPCriteria().WhereIsNull("b").Limit(20)),
                "limit 20 conflicts with the limit 10");
  EXPECT_RAISES(criteria.Offset(-2), "Invalid offset -2");
  for (const char* order : {"a up", "a,,b", "a desc b"})
    EXPECT_RAISES(criteria.OrderBy(order), "optional ASC");
  // The condition still has its one parameter and the order is still empty, so none of the refused
  // calls left a part behind.
  EXPECT_EQ(Shown(criteria) + criteria.ToOrderBySQL(), "a = :p1 | 1");

  // The list is empty on purpose: its SQL is just 1=0, yet the name that would not appear in it
  // must still be checked.
  for (const char* name : {"", "1a", "a.", ".a", "a..b", "a-b", "a;"})
    EXPECT_RAISES(TOPCriteria().WhereIn(name, {}).ToWhereSQL(), "not a plain identifier");
  const TOPFieldMapList none;
  EXPECT_RAISES(criteria.ToWhereSQL(&none), "no mapped property");
}

TEST(Criteria, TakesASubCriteriaWithItsSettingsUnlessThatMakesACycle) {
  auto outer = std::make_unique<TOPCriteria>();
  auto sub = std::make_unique<TOPCriteria>();
  // The reference stays usable after the move below, since outer takes over the object itself.
  TOPCriteria& inner = sub->WhereIsNull("a").OrderBy("A desc, b").Limit(5).IncludeDeleted();
  outer->OrderBy("a").AddOr(std::move(sub));
  // The inner "A desc" is dropped because outer already orders by that column, whatever its case;
  // only b is added.
  EXPECT_EQ(outer->ToWhereSQL() + outer->ToOrderBySQL(), "(a IS NULL)ORDER BY a, b");
  EXPECT_EQ(std::tuple(outer->GetLimitValue(), outer->HasIncludeDeleted()), std::tuple(5, true));

  TOPCriteria& same = *outer;
  EXPECT_RAISES(same.AddAnd(std::move(outer)), "added to itself");
  EXPECT_RAISES(inner.AddAnd(std::move(outer)), "ownership cycle");
  // Both refusals must come before ownership is taken, or the caller would have lost the criteria.
  EXPECT_NE(outer, nullptr);
}

TEST(Expressions, LeaveTheirOperandsAlone) {
  const TOPLinqExpr either = Prop("A") == "x" || Prop("B") != true;
  EXPECT_EQ(Shown(ExprCriteria(either && Prop("C") <= 3)),
            "(A = :p1 OR (B <> :p2)) AND (C <= :p3) | x | True | 3");
  EXPECT_EQ(Shown(ExprCriteria(!either || Prop("C").IsNull())),
            "NOT (A = :p1 OR (B <> :p2)) OR (C IS NULL) | x | True");
  // Each use of the operand brings its own two parameters.
  EXPECT_EQ(ExprCriteria(either && either).Params().Count(), 4u);
  // Detaching hands the criteria over, so either has nothing left for the next line.
  EXPECT_EQ(Shown(*either.Ctx->DetachCriteria()), "A = :p1 OR (B <> :p2) | x | True");
  EXPECT_RAISES(!either, "is empty");
  EXPECT_RAISES(Prop("A").IsNull() && TOPLinqExpr(), "is empty");
}

TEST(Expressions, AVeryLongChainNeedsNeitherStackNorCopies) {
  TOPLinqExpr all = Prop("a") == 0;
  // Copying the chain at each step would make the work grow with the square of its length.
  for (int i = 1; i < 100'000; ++i) all = std::move(all) || Prop("a") == i;
  EXPECT_TRUE(ExprCriteria(all).ToWhereSQL().ends_with(" OR (a = :p99999) OR (a = :p100000)"));
}

TEST(PointerMap, GrowsAtHalfAndKeepsARunFindableAfterRemoval) {
  // Keys 128 bytes apart share a home slot in a table of 16; each start puts their run somewhere else.
  for (uintptr_t start = 8; start <= 128; start += 8) {
    // Keys 0 and 1 are 8 bytes apart and each later pair lies 128 higher, so eight keys crowd
    // around two home slots.
    const auto key = [&](size_t i) { return reinterpret_cast<void*>(start + 128 * (i / 2) + 8 * (i % 2)); };
    TOPPointerMap map;
    for (size_t i = 0; i < 8; ++i) map.Put(key(i), key(i + 1));
    EXPECT_EQ(map.Capacity(), 16u);
    // Eight entries are half of 16 and still fit. The ninth goes into a copy, so the map used
    // below keeps its crowded table.
    TOPPointerMap larger = map;
    larger.Put(key(8));
    EXPECT_EQ(larger.Capacity(), 32u);

    for (size_t removed = 0; removed < 8; ++removed) {
      EXPECT_TRUE(map.Remove(key(removed)));
      // A removal that merely emptied its slot could end the search early and hide the keys stored
      // behind it.
      for (size_t i = 0; i < 8; ++i) ASSERT_EQ(map.Find(key(i)), i > removed ? key(i + 1) : nullptr);
    }
  }
}

}  // namespace
}  // namespace ledra::managertest
