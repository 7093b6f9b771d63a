/*
 * Checks the building blocks that need no database: errors and their log, the cipher, tasks that
 * can be undone, nullable values and lazily loaded members. Where the order of events matters, the
 * test gathers them in a string or a list and compares the whole at the end. Several cases make a
 * step fail first and then go on with the same object, since its state after an error is part of
 * what is promised.
 */
#include <kiv/core/files.h>
#include <kiv/test/tempfolder.h>
#include <ledra/logging.h>
#include <ledra/proxy.h>
#include <ledra/task.h>

#include "support.h"

namespace ledra {
namespace {

TEST(Errors, NameTheirSourceAndKeepTheInnermostCause) {
  TOPLogger logger;
  TUTF8StringArray lines;
  logger.OnLog = [&](const TObject*, TLogKind, const std::string& line) { lines.push_back(line); };
  TOPRegistry registry;
  registry.SetLogger(&logger);
  // The message goes through as plain text, so its percent sign must not be read as a format.
  // Nothing is logged yet, because trace lines are off until their kind is included.
  EXPECT_TRUE(Raises<ELedraRegistry>("TOPRegistry.Load: 100%", [&] { registry.RaiseError("Load", "100%"); }));
  EXPECT_TRUE(lines.empty());

  logger.LogKinds.Include(lkTrace);
  try {
    registry.RaiseDBError(EDbServerError("no", 19, "23505"), "Save", "row %d", 7);
  } catch (const ELedraRegistry& inner) {
    ELedra outer("outer");
    outer.TakeDetails(&inner);
    // The code, the state and the class name come from the server error at the bottom, not from
    // the ELedraRegistry that lies between it and `outer`.
    EXPECT_EQ(Format("%d %s %s", outer.ErrorCode, outer.SQLState, outer.CauseClassName),
              "19 23505 EDbServerError");
  }
  EXPECT_EQ(lines, TUTF8StringArray{Format("[Trace] (TOPRegistry(%016X)) TOPRegistry.Save: row 7",
                                           reinterpret_cast<uintptr_t>(static_cast<TObject*>(&registry)))});
  EXPECT_TRUE(Raises<ELedra>("not a TOPRegistry", [&] { registry.SetLogger(&registry); }));
}

TEST(Logger, AppendsToItsFileWhateverTheOtherSinksDo) {
  const test::TTempFolder folder;
  const std::string path = folder.Write("log", "old\n");
  TOPRegistry registry;
  {
    TOPLogger logger;
    registry.SetLogger(&logger);
    EXPECT_FALSE(logger.IsKindActive(lkInfo));
    // Both other sinks fail: the handler throws, and the first file lies in a folder that does not
    // exist. Neither error may reach the caller or keep "hello" out of the file that is set next.
    logger.OnLog = [](auto...) { throw EError("broken"); };
    logger.SetLogFileName(folder.PathOf("missing/log"));
    logger.Log(lkWarning, "lost");
    logger.SetLogFileName(path);
    logger.Log(lkWarning, "hello");
    logger.Log(lkSQL, "filtered");
    EXPECT_EQ(ReadFile(path), "old\n[Warning] ((nil)) hello\n");
  }
  // The logger is gone by now, so the registry must have let go of it and turned to the shared one
  // instead of holding a dangling pointer.
  EXPECT_EQ(&registry.Logger(), &OPLogger());
}

// Each byte is XORed with the repeating key and written as two hex digits. With key "ab", the
// letters a and b give 00 each, and the bytes C3 and A9 of "é" give a2 and cb. Another form would
// make stored values unreadable.
TEST(XorCipher, KeepsItsStoredForm) {
  EXPECT_EQ(TOPXorCipher("ab").Encrypt("abé"), "0000a2cb");
  EXPECT_EQ(TOPXorCipher("ab").Decrypt("0000a2cb"), "abé");
  EXPECT_EQ(TOPXorCipher("").Encrypt("A"), "41");
  EXPECT_THROW(TOPXorCipher("ab").Decrypt("0g"), EConvertError);
}

// A step that writes "+" or "-" and its name to a shared log. A name that begins with "!" fails
// when executed, and "!auto" also undoes itself and fails at that. The sign is logged before the
// throw, so failed attempts show too.
class TStep : public TOPTask {
 public:
  TStep(std::string& log, std::string name) : FLog(log), FName(std::move(name)) {}

 protected:
  void DoExecute() override { Note("+"); }
  void DoUndo() override { Note("-"); }
  bool GetAutoUndo() const override { return FName == "!auto"; }

 private:
  void Note(std::string_view sign) {
    FLog += Concat(sign, FName);
    if (FName[0] == '!' && (sign == "+" || GetAutoUndo())) throw EError(Concat("failed ", sign));
  }

  std::string& FLog;
  std::string FName;
};

TEST(Tasks, UndoWhatHasRunInReverse) {
  std::string log;
  TOPListTask list;
  // The null task is skipped but keeps index 0, which is why "!b" is SubTask(2) below.
  list.Add(std::unique_ptr<TOPTask>());
  for (const char* name : {"a", "!b", "c"}) list.Add(std::make_unique<TStep>(log, name));
  EXPECT_THROW(list.Execute(), EError);
  EXPECT_EQ(list.SubTask(2)->Status(), tsExecuteFailed);
  // The failed step is undone as well, since it may have done half its work, and "c" is not, as it
  // never ran. The second Execute then goes on with "c" instead of repeating the steps before it.
  list.Undo();
  list.Execute();
  EXPECT_EQ(log, "+a+!b-!b-a+c");

  TStep step(log, "!auto");
  EXPECT_TRUE(Raises<EError>("failed +", [&] { step.Execute(); }));
  EXPECT_EQ(step.Status(), tsUndoFailed);
}

template <class A, class B>
concept Comparable = requires(A a, B b) {
  a == b;
};
// Comparing a nullable with a value or with another nullable must not compile, so that nobody has
// to guess what an unset one equals. A test for std::nullopt stays possible.
static_assert(!Comparable<TNullable<int>, int> && !Comparable<int, TNullable<int>> &&
              !Comparable<TNullable<int>, TNullable<int>>);

TEST(Nullable, HasAValueOrRaises) {
  TNullable<int32_t> number;
  EXPECT_TRUE(number == std::nullopt);
  EXPECT_TRUE(Raises<EConvertError>("LongInt", [&] { return number + 1; }));
  number = 5;
  EXPECT_TRUE(std::nullopt != number);
  number.Clear();
  EXPECT_EQ(number.ValueOr(7), 7);
  EXPECT_EQ(*number.InitAndGetPtr(), 0);

  const TNullable<bool> no = false;
  // The operator asks whether a value is there, not what it is: a nullable that holds false is
  // still set.
  EXPECT_FALSE(!no);
  const TNullable<std::string> text = "";
  EXPECT_TRUE(text.HasValue());
}

struct TLazyHolder : TReflect<TLazyHolder> {
  static void Describe(TType<TLazyHolder>& t) { t.Field("Items", &TLazyHolder::Items); }
  TObjectListOf<TLazyHolder> List;
  TOPLazy<TObjectListOf<TLazyHolder>> Items{&List};
};

TEST(Lazy, LoadsOnceAndAgainAfterAFailure) {
  TLazyHolder holder;
  const TMember& field = *ClassOf(holder)->Fields()[0];
  EXPECT_TRUE(GetLazyValueClass(field)->InheritsFrom(ClassOf<TObjectList>()));

  int calls = 0;
  auto keeper = std::make_shared<int>();
  // The first call throws, which must not count as loaded, so the next access calls again. Reading
  // Items inside the loader has to return the target itself, or the load would call itself without
  // end.
  const auto load = [&](TObject& target) {
    if (++calls == 1) throw EError("offline");
    EXPECT_EQ(&target, holder.Items.GetValue());
    holder.List.Add();
  };
  GetLazyMember(holder, field).SetLoader(load, keeper);
  EXPECT_THROW(holder.Items.GetValue(), EError);
  EXPECT_EQ(holder.Items->Count(), 1U);
  EXPECT_EQ(holder.Items->Count(), 1U);
  holder.Items.Invalidate();
  // The loader adds to the list and does not clear it, so a load after Invalidate makes two items
  // of one.
  EXPECT_EQ(holder.Items->Count(), 2U);
  holder.Items.SetLoader(nullptr);
  // Removing the loader must also release the keeper that came with it. The lambda takes no copy,
  // so just the local pointer is left.
  EXPECT_EQ(keeper.use_count(), 1);
}

}  // namespace
}  // namespace ledra
