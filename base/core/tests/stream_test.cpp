/*
 * Runs streams, whole-file access, file replacement, inflating and library loading against real
 * files, pipes and devices of a Linux system. Tests that write files each do so in a TTempFolder
 * of their own. Failures are checked by exception type and, where the wording matters to a user,
 * by part of the message. Several literals carry the `s` suffix, because without it a string would
 * end at its first NUL.
 */
#include <gmock/gmock.h>

#include <unistd.h>

#include <filesystem>

#include <kiv/core/encoding.h>
#include <kiv/core/files.h>
#include <kiv/core/filestream.h>
#include <kiv/core/inflate.h>
#include <kiv/core/sharedlibrary.h>
#include <kiv/test/tempfolder.h>

namespace kiv {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::HasSubstr;
using testing::ThrowsMessage;

TEST(Stream, WritingBeyondTheEndLeavesZeros) {
  const test::TTempFolder folder;
  TMemoryStream memory;
  TStringStream string;
  TFileStream file(folder.PathOf("f"), fmCreate);
  // The same steps go through the base class, so memory, string and file must behave alike.
  for (TStream* stream : std::initializer_list<TStream*>{&memory, &string, &file}) {
    // The stream is still empty, so this position lies beyond its end; bytes 1 and 2 are never
    // written and must read as zeros.
    stream->SetPosition(3);
    stream->WriteText("bc");
    stream->SetPosition(0);
    stream->WriteText("a");
    // The size is 5 and the position is 1 after writing "a".
    EXPECT_EQ(stream->Remaining(), 4);
  }
  file.Close();
  EXPECT_EQ(AsText(memory.Bytes()), "a\0\0bc"s);
  EXPECT_EQ(string.Text(), "a\0\0bc"s);
  EXPECT_EQ(ReadFile(folder.PathOf("f")), "a\0\0bc"s);
}

TEST(Stream, ACountFromTheInputAllocatesOnlyWhatArrives) {
  const std::string text(40'000, 'x');
  // The count claims 2^60 bytes. Reserving them up front would fail with another exception than
  // EReadError.
  EXPECT_THROW(TViewStream(text).ReadBytes(size_t{1} << 60), EReadError);
  // The limit is inclusive: 39,999 is one byte too few for this text, 40,000 is enough.
  EXPECT_THROW(TViewStream(text).ReadToEnd(39'999), EReadError);
  EXPECT_EQ(TViewStream(text).ReadToEnd(40'000), text);
}

TEST(Files, FailuresNameTheFileAndTheReason) {
  const test::TTempFolder folder;
  const std::string path = folder.Write("a", "text");
  EXPECT_THAT([&] { ReadFile(path + "b"); }, ThrowsMessage<EFileError>(HasSubstr("ab\": No such file")));
  // Linux lets a directory be opened for reading, so a successful open does not prove that there
  // is a file to read.
  EXPECT_THROW(ReadFile(folder.Path()), EFileError);
  // Passed on as a C string, this path would end at the NUL and name the existing file.
  EXPECT_THROW(ReadFile(path + "\0.png"s), EFileError);
  EXPECT_THAT([&] { ReadFile(path, 3); }, ThrowsMessage<EReadError>(HasSubstr("larger than 3 bytes")));
  EXPECT_EQ(ReadFile(path, 4), "text");
  // This device can be opened but fails each write as if the disk were full, so the error must not
  // get lost after the open.
  EXPECT_THAT([] { WriteFile("/dev/full", "x"); }, ThrowsMessage<EFileError>(HasSubstr("No space")));
}

// A pipe has no size to read ahead and no position: its bytes, and whether they pass the limit, are known
// only as they arrive.
TEST(Files, APipeIsReadAsItComes) {
  // Returns the read end, which the caller must close. The write end is closed here, since a
  // reader sees the end of a pipe only when no writer is left.
  const auto pipeHolding = [](std::string_view text) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    EXPECT_EQ(write(ends[1], text.data(), text.size()), std::ssize(text));
    close(ends[1]);
    return ends[0];
  };
  // Reading uses up the bytes of a pipe, so each check needs its own.
  const int whole = pipeHolding("text");
  const int cut = pipeHolding("text");
  EXPECT_EQ(ReadFile("/dev/fd/" + std::to_string(whole)), "text");
  EXPECT_THAT([&] { ReadFile("/dev/fd/" + std::to_string(cut), 3); },
              ThrowsMessage<EReadError>(HasSubstr("larger than 3 bytes")));
  close(whole);
  close(cut);
}

TEST(Files, KindsOfWhatIsThere) {
  const test::TTempFolder folder;
  const std::string file = folder.Write("a", "text");
  fs::create_symlink("a", folder.PathOf("link"));
  // Links are followed. A device counts as existing but not as regular, and a directory does not
  // count as an existing file. The last path would name the real file if it were cut at its NUL.
  struct TCase {
    std::string Path;
    bool Exists, Directory, Regular;
  };
  for (const auto& [path, exists, directory, regular] : {
           TCase{file, true, false, true},
           TCase{folder.PathOf("link"), true, false, true},
           TCase{folder.Path(), false, true, false},
           TCase{"/dev/null", true, false, false},
           TCase{folder.PathOf("missing"), false, false, false},
           TCase{file + "\0.png"s, false, false, false},
       }) {
    EXPECT_EQ(FileExists(path), exists) << path;
    EXPECT_EQ(DirectoryExists(path), directory) << path;
    EXPECT_EQ(IsRegularFile(path), regular) << path;
  }
}

TEST(Files, AReplacementIsAllOrNothingAndKeepsLinkAndPermissions) {
  const test::TTempFolder folder;
  const std::string target = folder.Write("target", "old");
  const std::string link = folder.PathOf("link");
  // Differs from the usual modes of a new file, 0644 and 0600, so that lost permissions would show
  // at the end.
  fs::permissions(target, fs::perms(0640));
  fs::create_symlink("target", link);

  // The temporary object dies at the end of this statement without having been told to finish, so
  // the old content stays.
  TFileReplacement(link).Stream().WriteText("abandoned");
  EXPECT_EQ(ReadFile(target), "old");

  WriteFile(link, "new");
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
  // Only the target and the link are left: neither the abandoned nor the finished replacement
  // leaves a file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}), 2);
}

TEST(Inflate, StopsAtItsLimitAndAtDamage) {
  TBytes thousandZeros;
  // Eleven bytes that expand to exactly 1000 zeros, so a limit of 1000 is just enough and 999 is
  // one short.
  ASSERT_TRUE(TryDecodeHex("63601805a360140c770000", thousandZeros));
  EXPECT_EQ(InflateRaw(thousandZeros, 1000), std::string(1000, '\0'));
  EXPECT_THROW(InflateRaw(thousandZeros, 999), ERangeError);
  // Input that ends too early is an error even though the limit is not reached.
  EXPECT_THROW(InflateRaw(TByteSpan(thousandZeros).first(5), 1000), EInflateError);
  EXPECT_THROW(InflateRaw(AsBytes("\x07"), 1000), EInflateError);
}

TEST(SharedLibrary, LoadsTheFirstNameThatExists) {
  // Names that are absent or empty are passed over until one loads.
  const TSharedLibrary library({"libabsent.so", "", "libz.so.1"});
  unsigned long (*adler32)(unsigned long, const char*, unsigned) = nullptr;
  ASSERT_TRUE(library.Bind("adler32", adler32));
  // Adler-32 starts from 1: the low half becomes 1 + 97 = 98 = 0x62, and the high half adds that
  // to 0.
  EXPECT_EQ(adler32(1, "a", 1), 0x00620062u);
  EXPECT_EQ(library.Find("absent"), nullptr);

  const TSharedLibrary absent("libabsent.so");
  EXPECT_THAT(absent.Error(), HasSubstr("libabsent.so"));
  // With glibc, a lookup through a null handle searches the whole process and would find malloc,
  // so an unloaded library must answer null by itself.
  EXPECT_EQ(absent.Find("malloc"), nullptr);
}

}  // namespace
}  // namespace kiv
