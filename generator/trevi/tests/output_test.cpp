/*
 * Checks that a set of output files changes its targets only on Commit, and that
 * AbandonOutputFiles removes whatever an uncommitted set has put on disk. Each test lists the
 * names in a temporary folder before or after a step, so leftover files and folders show up as
 * well as wrong contents. Where the platform can mark a folder append-only, a further test expects
 * Add to refuse such a folder.
 */
#include <trevi/output.h>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/ioctl.h>
#if __has_include(<linux/fs.h>)
#include <linux/fs.h>
#endif

#include <filesystem>
#include <set>

#include <kiv/core/files.h>
#include <kiv/core/handle.h>
#include <kiv/core/scopeexit.h>
#include <kiv/test/tempfolder.h>

namespace trevi {
namespace {

// The names below the folder, hidden ones too.
std::set<std::string> NamesIn(const std::string& folder) {
  // The set sorts the names, so the tests can expect a fixed order although the directory iterator
  // promises none. Folders are listed too.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    names.insert(entry.path().lexically_relative(folder));
  return names;
}

TEST(OutputFiles, AbandoningUndoesWhatASignalInterrupts) {
  const kiv::test::TTempFolder folder;
  const std::string old = folder.Write("old.pas", "old");
  {
    TOutputFiles files;
    files.Add(old, "new");
    files.Add(folder.PathOf("new/deeper/a.pas"), "a");
    files.Add(folder.PathOf("new/b.pas"), "b");
    // The six are "old.pas", the folders "new" and "new/deeper", and one pending file for each of
    // the three targets.
    EXPECT_EQ(NamesIn(folder.Path()).size(), 6u);  // Each new file is beside its target.
    AbandonOutputFiles();
    // The folders made for the new files must go as well, not just the files.
    EXPECT_THAT(NamesIn(folder.Path()), testing::ElementsAre("old.pas"));
    EXPECT_EQ(kiv::ReadFile(old), "old");
  }

  // The records are free again, and a set that is committed is not undone.
  TOutputFiles files;
  files.Add(old, "new");
  files.Add(folder.PathOf("new/a.pas"), "a");
  files.Commit();
  // The set still exists here, but after Commit it has nothing left to undo.
  AbandonOutputFiles();
  EXPECT_THAT(NamesIn(folder.Path()), testing::ElementsAre("new", "new/a.pas", "old.pas"));
  EXPECT_EQ(kiv::ReadFile(old), "new");
}

#ifdef FS_IOC_SETFLAGS
// Setting the flag takes root, as the suites have.
void SetAppendOnly(const std::string& folder, bool on) {
  const kiv::TDescriptor descriptor(open(folder.c_str(), O_RDONLY | O_DIRECTORY));
  int flags = 0;
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(ioctl(descriptor.Get(), FS_IOC_GETFLAGS, &flags), 0);
  // The other flags of the folder are kept, which is why they are read first.
  flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
  ASSERT_EQ(ioctl(descriptor.Get(), FS_IOC_SETFLAGS, &flags), 0) << "marking a folder append-only takes root";
}

TEST(OutputFiles, AFolderThatKeepsEveryNameIsRefusedBeforeAnyIsAdded) {
  const kiv::test::TTempFolder folder;
  const std::string old = folder.Write("old.pas", "old");
  SetAppendOnly(folder.Path(), true);
  // Declared after `folder` and so run before its destructor: files in an append-only folder
  // cannot be deleted, and the clean-up would fail while the flag is set.
  const kiv::TScopeExit restore([&] { SetAppendOnly(folder.Path(), false); });
  TOutputFiles files;
  EXPECT_THROW(files.Add(old, "new"), kiv::EFileError);
  EXPECT_THROW(files.Add(folder.PathOf("new.pas"), "new"), kiv::EFileError);
  // A pending file could be created in such a folder but neither renamed nor removed, so the
  // refusal has to come before one is made.
  EXPECT_THAT(NamesIn(folder.Path()), testing::ElementsAre("old.pas"));
}
#endif

}  // namespace
}  // namespace trevi
