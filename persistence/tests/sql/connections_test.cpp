/*
 * Saves lists of stored connections to a temporary folder and loads them back into a second list,
 * comparing settings, file modes and leftovers. A fixture prepares one awkward definition and its
 * tests run once per file suffix, while the INI tests after it build their own lists. A refused or
 * failed save or load must leave the earlier file or list as it was.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <kiv/core/files.h>
#include <kiv/core/scopeexit.h>
#include <kiv/test/process.h>
#include <ledra/connections.h>

#include "sql/fixtures.h"

namespace ledra::sqltest {
namespace {

mode_t ModeOf(const std::string& path) {
  // lstat reports on a link itself, which the S_ISLNK check needs. If the call fails, the zeroed
  // status gives mode 0, which meets no expectation here.
  struct stat status {};
  lstat(path.c_str(), &status);
  return status.st_mode;
}

class ConnectionFile : public testing::TestWithParam<const char*> {
 protected:
  ConnectionFile() {
    TStoredConnectionDef& first = List.AddConnection("SQLite3", "host", ":memory:", "me", " \"secret\" ");
    first.Port = 65535;
    first.Enabled = false;
    first.Params = {"a=1=2", "flag"};
  }

  test::TTempFolder Folder;
  const std::string Path = Folder.PathOf(std::string("connections") + GetParam());
  TStoredConnectionList List;
  TStoredConnectionList Loaded;
};

INSTANTIATE_TEST_SUITE_P(Both, ConnectionFile, testing::Values(".INI", ".json"));

TEST_P(ConnectionFile, ANewFileIsPrivateAndGivesTheSettingsBack) {
  List.SaveToFile(Path);
  EXPECT_EQ(ModeOf(Path), S_IFREG | 0600U);
  // This entry must vanish: a count of 1 after loading shows that loading replaces the list.
  Loaded.Add();
  Loaded.LoadFromFile(Path);
  ASSERT_EQ(Loaded.Count(), 1U);
  EXPECT_FALSE(Loaded[0].Enabled);

  TDbConnector connection;
  Loaded.FindConnection("connection1")->ConfigConnection(connection);
  EXPECT_EQ(connection.Password, " \"secret\" ");
  EXPECT_THAT(connection.Params.Lines(), ElementsAre("a=1=2", "flag", "Port=65535"));
  EXPECT_EQ(RowsOf(connection, "SELECT 1"), "1");
}

TEST_P(ConnectionFile, SavingKeepsLinkAndModeAndHidesPasswords) {
  const std::string target = Folder.Write("target", "old");
  chmod(target.c_str(), 0640);
  ASSERT_EQ(symlink("target", Path.c_str()), 0);
  TDbConnector live;
  List[0].ConfigConnection(live);
  List[0].SetSingleConnection(&live);
  const TOPXorCipher cipher("key");
  List.SetCipher(&cipher);
  List.SaveToFile(Path);

  EXPECT_TRUE(S_ISLNK(ModeOf(Path)));
  EXPECT_EQ(ModeOf(target), S_IFREG | 0640U);
  EXPECT_THAT(ReadFile(target), testing::Not(HasSubstr("secret")));
  Loaded.SetCipher(&cipher);
  Loaded.LoadFromFile(Path);
  // live took the password before the cipher was set, so both comparisons are with the plain text:
  // only the file holds the encrypted form.
  EXPECT_EQ(Loaded[0].Password, live.Password);
  EXPECT_EQ(List[0].Password, live.Password);
}

TEST_P(ConnectionFile, AFailedWriteLeavesTheOldFileAndNothingElse) {
  WriteFile(Path, "old");
  {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    // The guard stands before the limit drops and ends with this block, so the checks and the ls
    // process below run under the old limit. With SIGXFSZ ignored, an oversized write fails with
    // an error instead of killing the test.
    const TScopeExit restore([&] {
      setrlimit(RLIMIT_FSIZE, &limit);
      std::signal(SIGXFSZ, handler);
    });
    // Only the soft limit falls to 16 bytes; keeping rlim_max lets an unprivileged process raise
    // it again.
    const rlimit tiny{16, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &tiny);
    Caught<ELedra>([&] { List.SaveToFile(Path); });
  }
  EXPECT_EQ(ReadFile(Path), "old");
  EXPECT_EQ(test::OutputOf({"ls", "-A", Folder.Path()}), Concat(ExtractFileName(Path), "\n"));
}

TEST(ConnectionIni, WhatWouldNotReadBackIsRefused) {
  const test::TTempFolder folder;
  const std::string path = folder.Write("c.ini", "old");
  // The second name differs from "first" only in case, the line break would read back as a setting
  // of its own, and a and A count as one key.
  const std::function<void(TStoredConnectionDef&)> spoilers[] = {
      [](auto& definition) { definition.SetName("x.PARAMS"); },
      [](auto& definition) { definition.SetName("FIRST"); },
      [](auto& definition) { definition.UserName = "me\nEnabled=1"; },
      [](auto& definition) {
        definition.Params = {"a=1", "A=2"};
      },
  };
  for (const auto& spoil : spoilers) {
    TStoredConnectionList list;
    list.Add().SetName("first");
    spoil(list.Add());
    EXPECT_THROW(list.SaveToFile(path), ELedra);
  }
  EXPECT_EQ(ReadFile(path), "old");
}

TEST(ConnectionIni, ParametersMayBeListedAndABadFileChangesNothing) {
  const test::TTempFolder folder;
  TStoredConnectionList list;
  // The blank entry is dropped, ssl takes the value of its own line, and absent has none, so it
  // becomes "absent=".
  list.LoadFromFile(folder.Write("a.ini", "[main]\nParams=ssl, ,absent\nssl=on\n"));
  EXPECT_THROW(list.LoadFromFile(folder.Write("b.ini", "[other]\nPort=65536\n")), ELedra);
  EXPECT_THROW(list.LoadFromFile(folder.PathOf("missing.ini")), EFileError);
  EXPECT_TRUE(list[0].Enabled);
  EXPECT_THAT(list[0].Params.Lines(), ElementsAre("ssl=on", "absent="));
}

}  // namespace
}  // namespace ledra::sqltest
