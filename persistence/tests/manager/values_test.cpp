// What is saved comes back as it was on every engine, or the save raises.

#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include <ledra/snapshot.h>

#include "manager/shop.h"

namespace ledra::managertest {
namespace {

// Reads the row into a fresh note that has only its Id set, so a comparison sees what the engine
// returned and not a value left over in the saved object.
TNote Loaded(TOPManager& manager, int32_t id) {
  TNote note;
  note.Id = id;
  manager.Load(note);
  return note;
}

TEST_P(TManagerOnEngine, TextLongerThanItsSizeIsRefusedAndTheRestComesBackExact) {
  // Length is counted in code points with trailing spaces included: the emoji is four bytes but
  // one character, so the last text has 14 bytes and 11 characters. Its literal is split because a
  // hex escape takes in every hex digit after it, and would swallow "abcdef".
  const std::pair<const char*, int> refused[] = {{"abc         ", 12},
                                                 {"abcdefghij ", 11},
                                                 {"abcdefghijk", 11},
                                                 {"\xF0\x9F\x98\x80"
                                                  "abcdefghij",
                                                  11}};
  for (const auto& [name, length] : refused) {
    TNote note;
    note.Name = name;
    EXPECT_THAT(Caught<ELedraExecutor>([&] { Manager.Save(note); }).Message(),
                HasSubstr(Format("is %d characters long, but its column holds 10", length)));
  }
  EXPECT_EQ(Count("Note"), "0");

  // The last text is ten code points in 14 bytes: "e", a combining accent, an emoji and seven
  // spaces. A check that counted bytes would refuse it, and a load that trimmed or composed text
  // would change it.
  const char* const kept[] = {"abcdefghij", "abc       ", "", "e\xCC\x81\xF0\x9F\x98\x80       "};
  for (const char* name : kept) {
    TNote& note = Stored<TNote>([&](TNote& note) { note.Name = name; });
    EXPECT_EQ(Loaded(Manager, note.Id).Name, name);
  }

  // The update of a versioned row binds its members by another way.
  TPost& post = Post("short");
  post.Title = std::string(40, 'x') + " ";
  EXPECT_RAISES(Manager.Save(post, opsUpdate),
                "Save: The text of \"Title\" of class \"TPost\" is 41 characters");
  // A refused update must leave both the row and the revision in memory as they were. Were the
  // revision raised before the check, the object would no longer agree with its row.
  EXPECT_EQ(Rows("SELECT Title FROM Post"), "short");
  EXPECT_EQ(post.Revision, 1);
}

// Only the spaces at the end may go: the code " a" has to keep the one in front.
TEST_P(TManagerOnEngine, FixedSizeTextLoadsWithoutItsPadding) {
  for (const char* code : {"ab", "", "abcde", " a"}) {
    const TNote& note = Stored<TNote>([&](TNote& note) { note.Code = code; });
    EXPECT_EQ(Loaded(Manager, note.Id).Code, code);
  }
  TObjectListOf<TNote> notes;
  // The condition has to find the short code even where the engine keeps it padded, and must not
  // take " a" or "abcde" for it.
  Load<TNote>(Manager, notes, Prop("Code") == "ab");
  EXPECT_EQ(notes.Count(), 1u);

  // A char: NUL is stored as empty text, which PostgreSQL and Firebird would load as a space.
  for (const auto& [letter, loaded] : {std::pair{'\0', '\0'}, {'a', 'a'}, {' ', '\0'}}) {
    // Each pair is the saved and the expected letter. A space comes back as NUL, since text
    // without its trailing spaces cannot tell a stored space from nothing.
    const TNote& note = Stored<TNote>([&](TNote& note) { note.Letter = letter; });
    EXPECT_EQ(Loaded(Manager, note.Id).Letter, loaded) << int(letter);
  }
}

// PostgreSQL and Firebird keep whatever a double holds; SQLite has no NaN, and MariaDB no NaN or infinity.
TEST_P(TManagerOnEngine, ADoubleIsKeptAsItIsOrRefused) {
  using limits = std::numeric_limits<double>;
  const bool isMariaDB = GetParam() == TEngine::MariaDB;
  // The flag says whether this engine must refuse the value. The finite ones are the extremes of
  // the type, which a detour through text with too few digits, or a flush of tiny values to zero,
  // would change.
  const std::pair<double, bool> cases[] = {
      {limits::quiet_NaN(), isMariaDB || GetParam() == TEngine::SQLite},
      {-limits::infinity(), isMariaDB},
      {limits::max(), false},
      {limits::denorm_min(), false},
      {-limits::min(), false},
  };
  for (const auto& [ratio, isRefused] : cases) {
    TNote note;
    note.Ratio = ratio;
    if (isRefused) {
      EXPECT_THROW(Manager.Save(note), ELedra) << ratio;
      continue;
    }
    Manager.Save(note);
    const double loaded = Loaded(Manager, note.Id).Ratio;
    // NaN is not equal to itself, so the plain comparison would fail for a NaN that was kept
    // correctly.
    EXPECT_TRUE(loaded == ratio || (std::isnan(loaded) && std::isnan(ratio))) << ratio << " " << loaded;
  }
  // Of the five values MariaDB refuses two and SQLite one, which leaves 3, 4 and 5 rows. A refused
  // save that still wrote its row would show here.
  EXPECT_EQ(Count("Note"), isMariaDB ? "3" : GetParam() == TEngine::SQLite ? "4" : "5");
}

// Text without a size has the column that the DDL builder gives it, and each way of writing checks it.
TEST_P(TManagerOnEngine, TextWithoutASizeIsRefusedBeyondItsColumn) {
  // 255 characters fill the column exactly. The row is the base for the updates below, and at the
  // end it must still hold this text.
  const TNote& kept = Stored<TNote>([](TNote& note) { note.Memo = std::string(255, 'x'); });
  EXPECT_EQ(Loaded(Manager, kept.Id).Memo, kept.Memo);
  for (const size_t length : {256, 1000}) {
    TNote note;
    note.Memo = std::string(length, 'y');
    EXPECT_THAT(Caught<ELedraExecutor>([&] { Manager.Save(note); }).Message(),
                HasSubstr(Format("is %d characters long, but its column holds 255", length)));
  }

  // Appending one character to the loaded text gives 256, so the update has to make the same check
  // as the insert above.
  TNote changed = Loaded(Manager, kept.Id);
  changed.Memo += "y";
  EXPECT_RAISES(Manager.Save(changed, opsUpdate), "its column holds 255");
  TOPSnapshotManager tracker;
  tracker.SetManager(&Manager);
  // A new object is loaded because the snapshot belongs to the object that was loaded with the
  // tracker attached. `changed` was loaded before that and has none.
  TNote tracked;
  tracked.Id = kept.Id;
  Manager.Load(tracked);  // Takes the snapshot of this object.
  tracked.Memo += "y";
  EXPECT_RAISES(Manager.Save(tracked, opsUpdate), "its column holds 255");

  TObjectListOf<TNote> notes;
  notes.Add(std::make_unique<TNote>());
  // The first note of the list is valid and the second is one character too long. The count of 1
  // below shows that the valid one is not left behind when the save of the list fails.
  static_cast<TNote&>(notes.Add(std::make_unique<TNote>())).Memo = std::string(256, 'z');
  EXPECT_THROW(Manager.Save(notes), ELedra);
  EXPECT_EQ(Count("Note"), "1");
  EXPECT_EQ(Loaded(Manager, kept.Id).Memo, kept.Memo);
}

// A DECIMAL(10,2) holds 8 digits before the point, and rounds the rest as the engines do, half away from
// zero, from the shortest text of the double. Only PostgreSQL's holds NaN.
TEST_P(TManagerOnEngine, ANumberIsRoundedToItsColumnOrRefused) {
  using limits = std::numeric_limits<double>;
  const std::optional<double> refused;
  const double nan = limits::quiet_NaN();
  // The double nearest 2.675 is a little below it (2.67499...), so rounding the binary value would
  // give 2.67, while its shortest text gives 2.68. 0.125 is exact, and half to even would give
  // 0.12. 99999999.995 rounds up to 100000000.00, which has nine digits before the point, so the
  // range must be checked after rounding.
  const std::pair<double, std::optional<double>> amounts[] = {
      {0.125, 0.13},
      {-0.125, -0.13},
      {0.145, 0.15},
      {2.675, 2.68},
      {0.004, 0},
      {99999999.99, 99999999.99},
      {-99999999.99, -99999999.99},
      {99999999.995, refused},
      {123456789.12, refused},
      {-123456789.12, refused},
      {limits::infinity(), refused},
      {-limits::infinity(), refused},
      {nan, GetParam() == TEngine::Postgres ? std::optional(nan) : refused},
  };
  int saved = 0;
  for (const auto& [amount, loaded] : amounts) {
    TNote note;
    note.Amount = amount;
    // This asks whether a result is expected at all, not whether it is zero: the 0 expected for
    // 0.004 is a value and goes on to be saved.
    if (!loaded) {
      EXPECT_THAT(Caught<ELedraExecutor>([&] { Manager.Save(note); }).Message(),
                  HasSubstr("which its column DECIMAL(10,2) cannot hold"))
          << amount;
      continue;
    }
    Manager.Save(note);
    ++saved;
    const double back = Loaded(Manager, note.Id).Amount;
    EXPECT_TRUE(back == *loaded || (std::isnan(back) && std::isnan(*loaded))) << amount << " " << back;
  }

  // Four digits fit before the point of a DECIMAL(6,2). 9999.994 rounds down and fits, but
  // 9999.995 becomes 10000.00 and is refused.
  const std::pair<const char*, const char*> prices[] = {
      {"1234.565", "1234.57"}, {"-1234.565", "-1234.57"}, {"9999.994", "9999.99"}, {"9999.995", ""}};
  for (const auto& [price, loaded] : prices) {
    TNote note;
    note.Price = TCurrency::Parse(price);
    if (*loaded == '\0') {
      EXPECT_RAISES(Manager.Save(note), "which its column DECIMAL(6,2) cannot hold");
      continue;
    }
    Manager.Save(note);
    ++saved;
    EXPECT_EQ(Loaded(Manager, note.Id).Price, TCurrency::Parse(loaded)) << price;
  }

  // The two ends of SMALLINT and the first number beyond each. The 32-bit member accepts all four,
  // so the save is where the last two have to be stopped.
  for (const int32_t rank : {32767, -32768, 32768, -32769}) {
    TNote note;
    note.Rank = rank;
    if (rank > INT16_MAX || rank < INT16_MIN) {
      EXPECT_RAISES(Manager.Save(note), "which its column SMALLINT cannot hold");
      continue;
    }
    Manager.Save(note);
    ++saved;
    EXPECT_EQ(Loaded(Manager, note.Id).Rank, rank);
  }
  // The member is unsigned but its column is signed: 2147483647 fits and 2147483648 does not. The
  // sum is done in uint32_t, because adding 1 to INT32_MAX as an int would overflow.
  for (const uint32_t tally : {uint32_t{INT32_MAX}, uint32_t{INT32_MAX} + 1}) {
    TNote note;
    note.Tally = tally;
    if (tally > INT32_MAX) {
      EXPECT_RAISES(Manager.Save(note), "which its column INT cannot hold");
      continue;
    }
    Manager.Save(note);
    ++saved;
    EXPECT_EQ(Loaded(Manager, note.Id).Tally, tally);
  }
  // Seven amounts, three prices, two ranks and one tally are saved, 13 rows in all, and PostgreSQL
  // has a 14th for NaN. Counting in the loops keeps the sum right for each engine.
  EXPECT_EQ(Count("Note"), std::to_string(saved));
}

// Characters outside the Basic Multilingual Plane are told apart.
TEST_P(TManagerOnEngine, EmojiAreNotEqual) {
  // The two titles differ only in the last byte of the emoji. A collation that gives all such
  // characters the same weight would find both posts.
  Post("\xF0\x9F\x98\x80x");
  Post("\xF0\x9F\x98\x81x");
  TObjectListOf<TPost> posts;
  Load<TPost>(Manager, posts, Prop("Title") == "\xF0\x9F\x98\x80x");
  ASSERT_EQ(posts.Count(), 1u);
  EXPECT_EQ(posts[0].Title, "\xF0\x9F\x98\x80x");
  Tag("\xF0\x9F\x98\x80");
  Tag("\xF0\x9F\x98\x81");
  EXPECT_EQ(Count("Tag"), "2");
}

TEST_P(TManagerOnEngine, LikePatternsEscapeWithABackslashEverywhere) {
  // Titles come in pairs that tell a literal from a wildcard: if the escape were ignored, "50\%"
  // would find 50x as well, and "a\_b" would find axb.
  for (const char* title : {"50%", "50x", "a_b", "axb", "c\\d", "xay", "x\\ay", "back\\"}) Post(title);
  // Sorts what it finds, so the expected text does not depend on the order in which an engine
  // returns the rows.
  const auto titles = [&](const TOPLinqExpr& condition) {
    TObjectListOf<TPost> posts;
    Load<TPost>(Manager, posts, condition);
    std::vector<std::string> found;
    for (const TPost& post : posts) found.push_back(post.Title);
    std::sort(found.begin(), found.end());
    return Join(found, " ");
  };
  EXPECT_EQ(titles(Prop("Title").Like("50\\%")), "50%");
  EXPECT_EQ(titles(Prop("Title").Like("a\\_b")), "a_b");
  EXPECT_EQ(titles(Prop("Title").Like("c\\\\d")), "c\\d");
  EXPECT_EQ(titles(Prop("Title").Like("5_%")), "50% 50x");
  // C++ halves the backslashes, so the pattern is %\%, any text that ends in a percent sign. Just
  // 50% does, and the other seven remain.
  EXPECT_EQ(titles(Prop("Title").NotLike("%\\%")), "50x a_b axb back\\ c\\d x\\ay xay");
  // A backslash before any other character, or at the end, stands for itself.
  EXPECT_EQ(titles(Prop("Title").Like("x\\ay")), "x\\ay");
  EXPECT_EQ(titles(Prop("Title").Like("back\\")), "back\\");
  EXPECT_EQ(titles(Prop("Title").Like("%\\")), "back\\");
  EXPECT_EQ(titles(Prop("Title").NotLike("%\\a%")), "50% 50x a_b axb back\\ c\\d xay");
}

// What the README says that "=" and LIKE ignore: case, accents and trailing spaces, in this order.
TEST_P(TManagerOnEngine, TextIsComparedByTheEnginesRules) {
  Post("abc");
  // One post exists, so the count is 0 or 1 and each comparison adds one digit to its string.
  const auto finds = [&](const TOPLinqExpr& condition) {
    TObjectListOf<TPost> posts;
    Load<TPost>(Manager, posts, condition);
    return posts.Count() == 1 ? '1' : '0';
  };
  std::string equal;
  std::string like;
  for (const char* other : {"ABC",
                            "\xC3\xA1"
                            "bc",
                            "abc "}) {
    equal += finds(Prop("Title") == other);
    like += finds(Prop("Title").Like(other));
  }
  // The first string is for "=", the second for LIKE, with one digit each for case, accent and
  // trailing space. MariaDB's "111" and "110" mean that "=" ignores all three, while LIKE still
  // sees the trailing space.
  const std::map<TEngine, std::pair<std::string, std::string>> expected = {
      {TEngine::SQLite, {"000", "100"}},
      {TEngine::Postgres, {"000", "000"}},
      {TEngine::MariaDB, {"111", "110"}},
      {TEngine::Firebird, {"001", "000"}},
  };
  EXPECT_EQ(std::pair(equal, like), expected.at(GetParam()));
}

}  // namespace
}  // namespace ledra::managertest
