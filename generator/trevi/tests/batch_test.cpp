/*
 * Tests the batch run, single fetches, provider selection and the logger from the outside. The
 * Batch fixture points discovery at a local web server, gives output a temporary folder and
 * collects the global logger's messages in Log, so a test serves pages, runs the processor and
 * then compares files, messages and return values. The provider and logger tests need none of this
 * and stand alone.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include <kiv/core/files.h>
#include <kiv/test/webserver.h>
#include <trevi/config.h>
#include <trevi/http.h>
#include <trevi/logging.h>
#include <trevi/main.h>

namespace trevi {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using testing::ThrowsMessage;

// The handler captures this while the logger it is set on outlives the fixture, so the destructor
// has to take it off again; otherwise a later message would write to a destroyed Log.
class Batch : public testing::Test {
 protected:
  Batch() {
    SetProviderDiscoveryURL(Server.Url("/apis"));
    GetLogger().Handler = [this](TLogLevel level, std::string_view message, std::string_view context) {
      Log.push_back(FormatLogMessage(level, message, context, false, true));
    };
  }
  ~Batch() override { GetLogger().Handler = nullptr; }

  // An empty path gives an entry with an empty discovery URL instead of the server's root.
  TJsonObject Entry(const char* name, const char* path, bool preferred = true) {
    return {{"name", name},
            {"version", "v1"},
            {"preferred", preferred},
            {"discoveryRestUrl", *path ? Server.Url(path) : ""}};
  }

  // Directory iteration has no fixed order, so an ordered comparison of the result is reliable
  // only while at most one file is expected.
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder.Path())) {
      if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(Folder.Path()));
    }
    return files;
  }

  kiv::test::TWebServer Server;
  kiv::test::TTempFolder Folder;
  std::vector<std::string> Log;
};

TEST_F(Batch, CountsEveryOutcomeAndWritesOnlyInsideItsDirectory) {
  Server.Serve("/good", R"({"version":"v1"})");
  // The index entry for this page says "v1"; the path that climbs out stands in the document's own
  // version, so checking the index alone would not catch it.
  Server.Serve("/escape", R"({"version":"v1/../../x"})");
  const TJsonArray items{Entry("good", "/good"),      Entry("iam", "/good"),    Entry("old", "/good", false),
                         Entry("a_v1beta2", "/good"), Entry("gone%s", "/gone"), Entry("../x", "/good"),
                         Entry("sly", "/escape"),     Entry("bare", "")};
  Server.Serve("/apis", kiv::JsonText(TJsonObject{{"items", items}}));

  const TGenerateOptions options{.OutputDir = Folder.PathOf("out")};
  // A run with any failed entry returns 1, even though one service was written. The counts cover
  // all eight entries: 1 + 4 + 3.
  EXPECT_EQ(RunProcessor(options), 1);
  EXPECT_THAT(Files(), ElementsAre("out/good-v1.yaml"));
  // The "%s" in a service name must come out unchanged, which shows that names from the index are
  // not used as format strings.
  EXPECT_THAT(Log,
              AllOf(Contains("[INFO] Processing complete: 1 processed, 4 errors, 3 skipped"),
                    Contains("[INFO] Processing: gone%s v1"), Contains("[WARN] No discovery URL for bare")));
  EXPECT_THAT(Server.Requests().at(0),
              HasSubstr("User-Agent: Trevi-Pascal/1.0\r\nAccept: application/json\r\n"));

  // The filter leaves only the entry that works, so the same index now gives 0.
  EXPECT_EQ(RunProcessor({.OutputDir = options.OutputDir, .ServiceFilter = "good"}), 0);
  // Asking for one service by name ignores case and also finds an entry that is not preferred; a
  // version that is not in the index fails.
  EXPECT_TRUE(FetchAndProcessService("OLD", "V1", options));
  EXPECT_FALSE(FetchAndProcessService("old", "v2", options));
}

TEST_F(Batch, AFileThatCannotBeConvertedSaysWhy) {
  // The contents fail at successive stages: nothing to parse, valid JSON of the wrong kind, JSON
  // that is cut off, and an object that does not name its service.
  const std::pair<const char*, const char*> cases[] = {{"", "[ERROR] Failed to parse file: "},
                                                       {"[]", "[ERROR] Invalid JSON structure in file: "},
                                                       {"{", "[ERROR] Error reading file "},
                                                       {"{}", "[ERROR] Could not determine service name"}};
  for (const auto& [content, message] : cases) {
    EXPECT_FALSE(TDiscoveryProcessor({}).ProcessDiscoveryFile(Folder.Write("in.json", content), ""));
    EXPECT_THAT(Log.back(), StartsWith(message));
  }
}

TEST_F(Batch, AFailedFetchSaysWhy) {
  Server.Serve("/array", "[]");
  // Both a failed transfer and an answer that is no JSON object must surface as
  // EHttpRequestException, so callers need only one handler.
  const std::pair<std::string, const char*> cases[] = {
      {"example.org/a", "Invalid URL: example.org/a"},
      {"ftp://127.0.0.1/a", "Request failed: "},
      {Server.Url("/absent"), "HTTP 404: Not Found"},
      {Server.Url("/array"), "Expected JSON object but got array"}};
  for (const auto& row : cases) {
    EXPECT_THAT([&] { HttpGetJSONObject(row.first); },
                ThrowsMessage<EHttpRequestException>(StartsWith(row.second)));
  }
}

TEST_F(Batch, AFetchEndsWithinItsTimeOutHoweverSlowlyTheServerSends) {
  const kiv::test::TDribblingWebServer dribbling;
  const auto start = std::chrono::steady_clock::now();
  // The limit is two seconds for the whole transfer: bytes that keep trickling in must not extend
  // it. The bound of six seconds below leaves room for a slow machine.
  const THttpResponse response = HttpGet(dribbling.Url(), 2000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
  EXPECT_FALSE(response.Success);
  EXPECT_THAT(response.ErrorMessage, AllOf(StartsWith("Request failed: "), HasSubstr("timed out")));
}

TEST(Providers, SelectTheirOwnServices) {
  // "unknown" and "google" both resolve to ptGoogleApis, the fallback of FromString, while the
  // capital letters in "Firebase" and "Workspace" make no difference.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"unknown", "youtubeanalytics", true}, {"google", "discovery", false},
      {"Firebase", "firebaserules", true},   {"firebase", "fcm", false},
      {"Workspace", "drive", true},          {"admin", "drive", false}};
  for (const auto& [provider, service, included] : cases) {
    EXPECT_EQ(
        ShouldIncludeService(GetProviderConfig(TProviderTypeHelper::FromString(provider)), service, true),
        included)
        << service;
  }
  EXPECT_EQ(MapServiceName(BuildFirebaseConfig(), "firebaseml"), "ml");
  // The unclosed parenthesis is an invalid pattern, which has to arrive as the project's own
  // ETrevi.
  EXPECT_THROW(MatchesPattern("a", {"("}), ETrevi);
}

TEST(Logger, WritesWarningsToStandardErrorAndDropsWhatIsBelowItsLevel) {
  TLogger logger("name");
  logger.ShowTimestamp = false;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  logger.Debug("dropped");
  // Without arguments the message is no format string, so "%s" is kept; with an argument, as in
  // the next call, "%d%%" becomes "100%".
  logger.Info("100%s");
  logger.Warn("%d%%", 100);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[INFO] [name] 100%s\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[WARN] [name] 100%\n");
}

TEST(Logger, EscapesControlCharactersSoThatNoneEndsOrCutsTheLine) {
  using namespace std::string_literals;
  // The s suffix keeps the text after the embedded NUL, and the literal is split after \x9b
  // because the following 2 would be read as part of the escape. The bytes C2 9B are the control
  // character U+009B and get escaped; the letter, the no-break space and the lone C2 at the end
  // pass through unchanged.
  EXPECT_EQ(FormatLogMessage(llError,
                             "v1\0 cut\r\nForged \x1b[2J\x7f \xc2\x9b"
                             "2J \xc3\xa9\xc2\xa0\xc2"s,
                             "a\tb", false, true),
            "[ERROR] [a\\x09b] v1\\x00 cut\\x0D\\x0AForged \\x1B[2J\\x7F \\xC2\\x9B2J \xc3\xa9\xc2\xa0\xc2");
}

}  // namespace
}  // namespace trevi
