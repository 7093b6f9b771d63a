/*
 * Runs the generator from its arguments to its files and checks the exit code, the messages and
 * the generated Pascal. The tests share a fixture that gives each of them a new folder and keeps
 * the output of the latest run. Tests of signals and of the file size limit start the program as a
 * process of its own, while the others call TDrelgenApp directly. Downloads come from a web server
 * within the test, and failure tests compare the folders before and after, so that a leftover
 * shows.
 */
#include "app.h"

#include <gmock/gmock.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include <kiv/core/files.h>
#include <kiv/core/text.h>
#include <kiv/test/process.h>
#include <kiv/test/webserver.h>
#include <kivcodegen/names.h>
#include <trevi/config.h>
#include <trevi/logging.h>

namespace drelgen {
namespace {

using kiv::Format;
using kiv::ReadFile;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

using TArguments = std::vector<std::string>;

// KIV_TEST_DIR has to be a string literal, since the compiler joins it to the text that follows
// it.
const std::string Sample = KIV_TEST_DIR "/../examples/lending.json";
const std::string Hostile = KIV_TEST_DIR "/hostile.json";

// GoogleTest makes a new object of this class for each test, so no test sees the files of another.
// Within one test the runs share the folder, and a later run writes over the files of an earlier
// one.
class Drelgen : public testing::Test {
 protected:
  // Each call makes a new TDrelgenApp, so options of an earlier run do not carry over. Output
  // holds the text of this run only.
  int Run(const TArguments& arguments) {
    std::ostringstream output;
    const int code = TDrelgenApp(output).Run(arguments);
    Output = output.str();
    return code;
  }

  // Adds the input and the base name last, so an option in `arguments` that needs a value must
  // bring it along. The assertion returns from this helper only: a test goes on after a failure
  // here.
  void Generate(const std::string& document, TArguments arguments = {}) {
    arguments.insert(arguments.end(), {"-f", document, "-o", Base});
    ASSERT_EQ(Run(arguments), 0) << Output;
  }

  // With each list of parameters or arguments on one line.
  std::string Unit(const char* role) const {
    const std::string source = ReadFile(Base + "." + role + ".pas");
    std::string text;
    for (const std::string_view line : kiv::SplitLines(source)) {
      // Lines are trimmed and joined by a space, except after "(": "Get(" and "  aId: string"
      // become "Get(aId: string". An empty line adds a space of its own, so texts that are looked
      // for across one hold two spaces, as in "unit api.Dto;  {$h+}".
      text += kiv::Concat(text.ends_with('(') ? "" : " ", kiv::Trim(line));
    }
    return text;
  }

  bool HasUnit(const char* role) const { return kiv::FileExists(Base + "." + role + ".pas"); }

  // Has to be declared before Base, which is made from it: members are initialized in the order of
  // their declaration.
  kiv::test::TTempFolder Folder;
  // The folder "out" does not exist yet, so a run has to make it. A unit lands in it as
  // "api.Dto.pas", with its role after the base name.
  std::string Base = Folder.PathOf("out/api");
  std::string Output;
};

// Neither -c nor -r is given, so this also fixes the default: the service units for a client and
// no Server unit.
TEST_F(Drelgen, WritesTheUnitsAndTheOpenApiDocument) {
  Generate(Sample, {"-k"});
  EXPECT_THAT(Output, EndsWith("Done.\n"));
  // The expected document is parsed and printed again, so its own layout does not matter, while
  // the indent of two spaces in the written file does.
  EXPECT_EQ(ReadFile(Base + "-openapi.json"),
            kiv::JsonText(*kiv::ParseJson(ReadFile(KIV_TEST_DIR "/lending-openapi.json")), {.Indent = 2}));
  EXPECT_THAT(Unit("Dto"), AllOf(HasSubstr("Id: Int64; Title: string; Type_: string; Added: TDateTime;"),
                                 Not(HasSubstr("'id', "))));
  EXPECT_THAT(
      Unit("Service.Intf"),
      AllOf(
          HasSubstr("function Create_(const aShelfId: string; const aReason: string; const aRequest: TBook; "
                    "const aNotify: boolean = True): TBookServiceResult;"),
          HasSubstr("procedure Delete(const aShelvesId: string; const aBooksId: string);")));
  EXPECT_THAT(Unit("Service.Impl"), HasSubstr("'/v1/shelves/' + EscapeSegment(aShelfId) + '/books'"));
  EXPECT_FALSE(HasUnit("Server"));
}

// Each text is looked for twice: it must be absent without the switch and present with it. With
// the second look alone, a text that stands in the units anyway would pass. "-cr" is one argument
// with two switches; it counts as a case since -c alone is the default.
TEST_F(Drelgen, EverySwitchChangesTheCode) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"-e", "Dto", "Begin_: TItemBegin;"},
      {"-a", "Service.Intf", "procedure GetAsync(aCallback: TObjectTypeServiceCallback;"},
      {"-d", "Dto", "unit api.Dto;  {$h+}"},
      {"-L", "Runtime", "ConvertUTC = True;"},
      {"-Q", "Service.Intf", "Value: api.Dto.TObject;"},
      {"-cr", "Runtime", "TRouter = class"}};
  for (const auto& [option, role, text] : cases) {
    Generate(Hostile);
    EXPECT_THAT(Unit(role), Not(HasSubstr(text)));
    Generate(Hostile, {option});
    EXPECT_THAT(Unit(role), HasSubstr(text));
  }
}

// UseEnums=1 in the settings is undone by the missing -e, so Type_ stays a string. ConvertUTC=1
// holds although -L is missing. ServiceNameSuffix has no switch and shows in the name
// TBooksApiHandler. With --server alone the client's Service.Impl is not written.
TEST_F(Drelgen, SwitchesOverrideTheConfigurationButOnlyTurnLocalTimeOn) {
  Generate(Sample, {"--server",
                    "--config=" +
                        Folder.Write("a.ini", "[CodeGen]\nConvertUTC=1\nUseEnums=1\nServiceNameSuffix=Api")});
  EXPECT_THAT(Unit("Runtime"), HasSubstr("ConvertUTC = True;"));
  EXPECT_THAT(Unit("Dto"), AllOf(HasSubstr("Type_: string;"), HasSubstr("PutMember(aNode, 'id', ")));
  EXPECT_THAT(Unit("Server"),
              AllOf(HasSubstr("TBooksApiHandler"), HasSubstr("'/v1/shelves/{0}/books/{1}', @Serve_Delete")));
  EXPECT_FALSE(HasUnit("Service.Impl"));
}

TEST_F(Drelgen, AnEditedMapRenamesAServiceAndGuidsAreStable) {
  const std::string map = Folder.PathOf("api.map");
  // Writing the map needs no -o. With -q a run that succeeds prints nothing at all.
  ASSERT_EQ(Run({"-q", "-f", Sample, "-w", map}), 0);
  EXPECT_EQ(Output, "");
  // The name after "for" is empty, as the document comes from a file and no --service was given.
  EXPECT_THAT(ReadFile(map), StartsWith("# Service map for \n"));
  // Only the part after "=" is edited. The part before it stays as the run wrote it, so that the
  // next run can still match the line with its operation.
  kiv::WriteFile(map, kiv::ReplaceAll(ReadFile(map), "=Books.list", "=Catalogue.browse"));

  const std::string guids =
      Folder.Write("api.guids", "# Ours\nIBooksService={0F8FAD5B-D9CB-469F-A165-70867728950E}\n");
  Generate(Sample, {"-m", map, "-u", guids});
  const std::string first = Unit("Service.Intf") + ReadFile(guids);
  // Two sources are searched as one text. "['{0F8FAD5B-" can only be from the unit, which takes
  // over the GUID given for IBooksService; the line for ICatalogueService can only be from the
  // map, to which the run added the service that it did not find there.
  EXPECT_THAT(first, AllOf(HasSubstr("function Browse("), HasSubstr("['{0F8FAD5B-"),
                           HasSubstr("\nICatalogueService={")));
  // This run reads the map that the one before has extended. If a GUID were made anew, both the
  // unit and the map would differ from the first time.
  Generate(Sample, {"-m", map, "-u", guids});
  EXPECT_EQ(Unit("Service.Intf") + ReadFile(guids), first);
}

TEST_F(Drelgen, HostileNamesLoseNoOperationAndInjectNothing) {
  Generate(Hostile, {"-e"});
  // Two operations would have the same name in Pascal. The later one gets an underscore, and the
  // log says so, since callers have to use the new name.
  EXPECT_THAT(Output, HasSubstr("Items.Get is taken: hostile.b.items.get becomes Items.Get_\n"));
  // Names and texts of the document reach the units as plain identifiers or as quoted strings: a
  // quote is doubled, other characters are written by their codes, and no "{$I" directive may come
  // out of them.
  EXPECT_THAT(
      Unit("Dto"),
      AllOf(HasSubstr("Begin_: TItemBegin; Begin_2: boolean; Free_: TItemArray_Array; Public_: Titem_;"),
            HasSubstr("TypeType = TRawJson;"), HasSubstr("Member('''}{$'#$C3#$A9)"), Not(HasSubstr("{$I"))));
  const std::string client = Unit("Service.Impl");
  // Counts by length: each replacement adds one space, so the text grows by the number of calls.
  // Five calls mean that no operation was dropped or made twice.
  EXPECT_EQ(kiv::ReplaceAll(client, "NewRequest(", "NewRequest( ").size() - client.size(), 5u);
  EXPECT_THAT(client, AllOf(HasSubstr("'https://example.com/''}{$I x}'#$0A;"),
                            HasSubstr("'/v1/' + EscapeSegments(aName) + '/'")));
}

// Pascal ignores case in identifiers, so two names that differ by case alone would be one there.
// The second one needs a change that counts, as in Get and Get_. IBookCaseService and
// IBook_caseService differ by the underscore and can both stay.
TEST_F(Drelgen, NamesThatDifferOnlyByCaseOrSeparatorsStayApart) {
  Generate(KIV_TEST_DIR "/spellings.json", {"-k"});
  EXPECT_THAT(Unit("Service.Intf"),
              AllOf(HasSubstr("function Get(const aName: string): TShelfServiceResult; function Get_("),
                    HasSubstr("IBookCaseService = interface"), HasSubstr("IBook_caseService = interface")));
  EXPECT_THAT(Unit("Dto"), HasSubstr("Name: string; Ref: string;"));
  const std::optional<kiv::TJsonValue> openApi = kiv::ParseJson(ReadFile(Base + "-openapi.json"));
  const kiv::TJsonObject& resources = openApi->at("x-stackQL-resources").as_object();
  // The same has to hold in the OpenAPI document, where names that fell together would leave fewer
  // than four resources or lose the second "get".
  EXPECT_EQ(resources.size(), 4u);
  EXPECT_TRUE(resources.at("shelves").at("methods").as_object().contains("get_2"));
}

// Real documents hold methods of several resources on "v1/{+name}", and flat paths that repeat.
TEST_F(Drelgen, KeepsEveryMethodOfAPathThatMethodsShare) {
  // An OpenAPI path holds one operation for each verb, so a further method on the same path and
  // verb moves to a path with "/." in front, one for each earlier one. The third GET of
  // "/v1/{+name}" is thus at "/././v1/{+name}", while DELETE, with two methods, needs only the
  // first two.
  Generate(KIV_TEST_DIR "/shared-paths.json", {"-k"});
  const std::optional<kiv::TJsonValue> openApi = kiv::ParseJson(ReadFile(Base + "-openapi.json"));
  const kiv::TJsonObject& paths = openApi->at("paths").as_object();
  const std::tuple<const char*, const char*, const char*> operations[] = {
      {"/v1/{+name}", "get", "shared.projects.locations.get"},
      {"/v1/{+name}", "delete", "shared.projects.locations.delete"},
      {"/./v1/{+name}", "get", "shared.projects.locations.lakes.get"},
      {"/./v1/{+name}", "delete", "shared.projects.locations.lakes.delete"},
      {"/././v1/{+name}", "get", "shared.projects.locations.operations.get"},
      {"/v3/apps/{packageName}/edits/{editId}", "get", "shared.edits.get"},
      {"/./v3/apps/{packageName}/edits/{editId}", "get", "shared.edits.fetch"},
      {"/././v3/apps/{packageName}/edits/{editId}", "get", "shared.tracks.get"}};
  // Adds up the verbs under all paths. The loop below finds each expected operation, and the equal
  // count rules out extra ones.
  size_t count = 0;
  for (const auto& item : paths) count += item.value().as_object().size();
  EXPECT_EQ(count, std::size(operations));
  for (const auto& [path, verb, id] : operations) {
    EXPECT_EQ(paths.at(path).at(verb).at("operationId").as_string(), id) << path;
  }
  const kiv::TJsonObject& lakes =
      openApi->at("x-stackQL-resources").at("projects_locations_lakes").at("methods").as_object();
  // The resource has to name the marked path, or its method would lead to the operation of another
  // resource.
  EXPECT_EQ(lakes.at("get").at("path").as_string(), "/./v1/{+name}");

  const std::string client = Unit("Service.Impl");
  // There is one request for each of the eight operations, so methods that share a path are not
  // merged in the client either.
  EXPECT_EQ(kiv::ReplaceAll(client, "NewRequest(", "NewRequest( ").size() - client.size(), 8u);
  // Removing the call shortens the text by three times its length only if it is there exactly
  // three times: for the GET of the locations, of the lakes and of the operations. All three use
  // the real path, so the "/." marks have no place in the client.
  EXPECT_EQ(kiv::ReplaceAll(client, "NewRequest('GET', '/v1/' + EscapeSegments(aName));", "").size(),
            client.size() - 3 * std::strlen("NewRequest('GET', '/v1/' + EscapeSegments(aName));"));
  EXPECT_THAT(client,
              AllOf(Not(HasSubstr("/.")), HasSubstr("NewRequest('DELETE', '/v1/' + EscapeSegments(aName));"),
                    HasSubstr("TOperationsServiceImpl"), HasSubstr("TLakesServiceImpl")));
}

// One name of 200 letters is used for a schema, a property, a resource, a method and a parameter,
// so generated names that join several of them would grow far beyond it if they were not cut.
TEST_F(Drelgen, NoGeneratedNameIsLongerThanTheLimit) {
  const std::string name(200, 'L');
  kiv::TJsonValue items = {{"type", "string"}};
  // Each turn wraps the value so far as the items of a new array. The result is a string within
  // 250 arrays, which tries names that grow with the depth.
  for (int level = 0; level < 250; ++level) items = {{"type", "array"}, {"items", std::move(items)}};
  const kiv::TJsonObject document{
      {"name", "long"},
      {"schemas", {{name, {{"id", name}, {"properties", {{name, {{"type", "string"}}}, {"deep", items}}}}}}},
      {"resources",
       {{name,
         {{"methods",
           {{name,
             {{"id", "long." + name + "." + name},
              {"path", "v1/{" + name + "}"},
              {"httpMethod", "POST"},
              {"request", {{"$ref", name}}},
              {"parameters", {{name, {{"type", "string"}, {"location", "path"}}}}}}}}}}}}}};
  Generate(Folder.Write("long.json", kiv::JsonText(document)), {"-cr", "-a"});
  size_t longest = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Folder.PathOf("out"))) {
    const std::string code = ReadFile(entry.path().string());
    // A small scan for words of Pascal code. Strings are skipped, as their content is no
    // identifier. A doubled quote within a string needs no case of its own: it reads as the end of
    // one string and the start of the next.
    for (size_t at = 0; at < code.size();) {
      if (code[at] == '\'') {
        at = code.find('\'', at + 1) + 1;
      } else if (std::isalpha(static_cast<unsigned char>(code[at])) || code[at] == '_') {
        const size_t end =
            code.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_", at);
        longest = std::max(longest, end - at);
        at = end;
      } else {
        ++at;
      }
    }
  }
  EXPECT_LE(longest, kivcodegen::MaxIdentifierLength);
  // Keeps the check above from passing for want of long names: it fails if the scan finds nothing
  // or if names are cut much shorter than needed.
  EXPECT_GT(longest, 100U);
}

// The old-style names have to lead to whatever the Dto unit calls the types after shortening,
// aliases and reserved names. TShelf stands for TShelfType, since "Shelf" is reserved here, and
// Item appears as TEntry. The wrapper takes aEntry before item but passes item first, so the
// arguments must be matched by meaning and not by position.
TEST_F(Drelgen, TheCompatibilityUnitUsesTheNamesOfTheOtherUnits) {
  Generate(Hostile, {"-e", "-b", Base + ".Compat.pas", "-T", Folder.Write("aliases", "Item=Entry"), "-R",
                     Folder.Write("reserved", "Shelf")});
  // "Long" 26 times makes 104 letters, enough for the Dto unit to shorten "GoogleCloud" to "GC"
  // while the compatibility unit keeps the full name.
  const std::string longName = kiv::Join(TArguments(26, "Long"), "");
  EXPECT_THAT(Unit("Dto"), HasSubstr("TGC" + longName + " = class;"));
  EXPECT_THAT(
      Unit("Compat"),
      AllOf(HasSubstr("TGoogleCloud" + longName + " = api.Dto.TGC" + longName + ";"),
            HasSubstr("TShelf = api.Dto.TShelfType;"),
            HasSubstr(
                "function Get(aId: string; itemsId: string; aEntry: TEntry; item: integer; aType: string; "
                "type_: double; aResult: boolean): TObjectType;"),
            HasSubstr("FService.Get(aId, itemsId, item, aEntry, aType, type_, aResult);"),
            Not(HasSubstr("TComponent =")), Not(HasSubstr("passwd}"))));
}

// Every file below the folder, with its content or, for a link, its target.
std::map<std::string, std::string> FolderContent(const std::string& folder) {
  std::map<std::string, std::string> content;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Makes an entry before the kind is known, so a folder counts too, with an empty text. A
    // folder left behind by a run therefore shows in a comparison. The relative path as key keeps
    // the location of the temporary folder out of it.
    std::string& text = content[entry.path().lexically_relative(folder)];
    // Links have to be asked for first, since is_regular_file follows them and would take a link
    // to a file for the file itself.
    if (entry.is_symlink()) {
      text = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      text = ReadFile(entry.path().string());
    }
  }
  return content;
}

TEST_F(Drelgen, ReplacesALinkAtAnOutputAndLeavesItsTargetAlone) {
  const std::string victim = Folder.Write("victim.txt", "keep me");
  const TArguments outputs = {"api.Dto.pas", "api.Service.Impl.pas", "api-openapi.json", "api.guids",
                              "api.Compat.pas"};
  for (const std::string& name : outputs) {
    std::filesystem::create_directories(Folder.PathOf("out"));
    // The target of a link is relative to the folder of the link, so from "out" it needs the "..".
    std::filesystem::create_symlink("../victim.txt", Folder.PathOf("out/" + name));
  }
  Generate(Sample, {"-k", "-u", Folder.PathOf("out/api.guids"), "-b", Folder.PathOf("out/api.Compat.pas")});
  EXPECT_EQ(ReadFile(victim), "keep me");
  for (const std::string& name : outputs) {
    // symlink_status looks at the name itself. The plain status would follow a link that was still
    // there and find a regular file as well.
    EXPECT_TRUE(
        std::filesystem::is_regular_file(std::filesystem::symlink_status(Folder.PathOf("out/" + name))))
        << name;
  }
  EXPECT_THAT(ReadFile(Base + ".Dto.pas"), HasSubstr("unit api.Dto;"));

  // The service map is written in a run of its own, first to a new name and then over a link. That
  // link stands beside its target, so it needs no "..".
  ASSERT_EQ(Run({"-f", Sample, "-w", Folder.PathOf("map")}), 0);
  std::filesystem::remove(Folder.PathOf("map"));
  std::filesystem::create_symlink("victim.txt", Folder.PathOf("map"));
  ASSERT_EQ(Run({"-f", Sample, "-w", Folder.PathOf("map")}), 0);
  EXPECT_EQ(ReadFile(victim), "keep me");
}

// The snapshot holds units with known old content, an old OpenAPI document and a link between
// files, so that a run that fails halfway is seen to change none of them.
TEST_F(Drelgen, AFailedRunLeavesTheFoldersAsTheyWere) {
  Generate(Sample, {"-k", "-b", Base + ".Compat.pas"});
  kiv::WriteFile(Base + ".Runtime.pas", "old runtime");
  kiv::WriteFile(Base + "-openapi.json", "old document");
  std::filesystem::create_symlink("api.Runtime.pas", Base + ".Link.pas");
  const auto before = FolderContent(Folder.Path());

  // What cannot be written comes at different points of the run: the first unit, the last file.
  std::filesystem::remove(Base + ".Dto.pas");
  // A folder in the place of the unit cannot be replaced by a file, which makes the run fail
  // there. The snapshot is taken again, as the folder is now part of what must stay.
  std::filesystem::create_directory(Base + ".Dto.pas");
  const auto withFolder = FolderContent(Folder.Path());
  EXPECT_EQ(Run({"-f", Sample, "-o", Base, "-k", "-b", Base + ".Compat.pas"}), 1);
  EXPECT_THAT(Output, HasSubstr("Error: Cannot create \"" + Base + ".Dto.pas\": Is a directory"));
  EXPECT_EQ(FolderContent(Folder.Path()), withFolder);
  std::filesystem::remove(Base + ".Dto.pas");

  // Here the folders "new" and "deeper" do not exist. The run needs them for its units and fails
  // only at the compatibility unit, whose path is a folder, so it has to take away the folders
  // that it made as well.
  const std::string fresh = Folder.PathOf("out/new/deeper/api");
  EXPECT_EQ(Run({"-f", Sample, "-o", fresh, "-k", "-b", Folder.PathOf("out")}), 1);
  EXPECT_THAT(Output, HasSubstr("Is a directory"));
  // The test itself removed the Dto unit above, and nothing has put it back, so it is missing from
  // the expected content.
  auto without = before;
  without.erase("out/api.Dto.pas");
  EXPECT_EQ(FolderContent(Folder.Path()), without);
}

// A document of `resources` resources of ten methods each, which takes a while to turn into units.
std::string LargeDocument(int resources) {
  // The numbers keep each id and path apart, as "x.r3.m7" at "v1/r3/m7/{name}". With 500 resources
  // there are 5000 methods.
  kiv::TJsonObject all;
  for (int resource = 0; resource < resources; ++resource) {
    kiv::TJsonObject methods;
    for (int method = 0; method < 10; ++method) {
      methods[Format("m%d", method)] = {{"id", Format("x.r%d.m%d", resource, method)},
                                        {"path", Format("v1/r%d/m%d/{name}", resource, method)},
                                        {"parameters", {{"name", {{"location", "path"}}}}}};
    }
    all[Format("r%d", resource)] = {{"methods", methods}};
  }
  return kiv::JsonText(kiv::TJsonObject{{"resources", all}});
}

// Stops the program at points spread over its running time. After each stop the folder must hold
// all old files or all new ones; a mixture, or a temporary file left over, equals neither.
TEST_F(Drelgen, ARunThatIsStoppedLeavesTheOldFilesOrTheNewAndNothingElse) {
  const kiv::test::TCommand command{kiv::test::ProgramPath("drelgen"),
                                    "-qk",
                                    "-f",
                                    Folder.Write("large.json", LargeDocument(500)),
                                    "-o",
                                    Base};
  // A first run to the end serves twice: it gives the content that a finished run leaves, and the
  // time over which the signals are spread.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(kiv::test::RunProgram(command).ExitCode, 0);
  const auto duration = std::chrono::steady_clock::now() - start;
  const std::string out = Folder.PathOf("out");
  const auto fresh = FolderContent(out);
  const auto makeOld = [&] {
    for (const auto& file : fresh) kiv::WriteFile(kiv::JoinPath(out, file.first), "old");
  };
  makeOld();
  const auto old = FolderContent(out);

  // Twelve runs go through eight signals, so the first four come a second time, at a later point
  // of the run. All of them end a process by default.
  const int Signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGPWR, SIGRTMIN};
  constexpr int Runs = 12;
  for (int run = 0; run < Runs; ++run) {
    kiv::test::TProcess process(command);
    // Run 0 is stopped at once and run 11 after eleven twelfths of the measured time. The time
    // varies, so a late signal may come after the files are in place, which is why the new content
    // is accepted too.
    std::this_thread::sleep_for(duration * run / Runs);
    kill(process.Id(), Signals[run % std::size(Signals)]);
    process.Wait();
    const auto content = FolderContent(out);
    EXPECT_TRUE(content == old || content == fresh) << "stopped after " << run << "/" << Runs;
    // A run that got to its end has replaced the files, so the old content is restored for the
    // next one.
    makeOld();
  }
}

// As a full disk is: the run fails, and leaves nothing behind.
TEST_F(Drelgen, AFileLargerThanTheLimitOfTheShellFailsTheRun) {
  // The shell sets the limit and then becomes the program by exec, which keeps the limit and makes
  // the exit code the program's own. "$0" is the first word after the script, here the program's
  // path, and "$@" the rest.
  const kiv::test::TRunResult result = kiv::test::RunProgram(
      {"/bin/sh", "-c", "ulimit -f 100 && exec \"$0\" \"$@\"", kiv::test::ProgramPath("drelgen"), "-qk", "-f",
       Folder.Write("large.json", LargeDocument(500)), "-o", Base});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_THAT(result.Output, HasSubstr("File too large"));
  // The run had to make this folder for its units, so it has to remove the folder too, not just
  // the files.
  EXPECT_FALSE(std::filesystem::exists(Folder.PathOf("out")));
}

TEST_F(Drelgen, ASignalThatTheCallerIgnoresStaysIgnored) {
  // As under nohup; the program inherits the disposition.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  // Has to come before the process is started: an ignored signal stays ignored in a child and
  // through exec. The old disposition is put back right after, so that the test program itself
  // does not go on ignoring SIGHUP.
  sigaction(SIGHUP, &ignore, &previous);
  kiv::test::TProcess process({kiv::test::ProgramPath("drelgen"), "-q", "-f",
                               Folder.Write("large.json", LargeDocument(500)), "-o", Base});
  sigaction(SIGHUP, &previous, nullptr);
  // One signal could fall before the program has set up its handlers. Twenty, 5 ms apart, reach
  // into the work as well, and one that was handled would end the run with something other than 0.
  for (int i = 0; i < 20; ++i) {
    kill(process.Id(), SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(process.Wait(), 0);
  EXPECT_TRUE(kiv::FileExists(Base + ".Dto.pas"));
}

TEST_F(Drelgen, RefusesTwoOutputsForOneFileBeforeWritingAny) {
  std::filesystem::create_directories(Folder.PathOf("out/sub"));
  // Two ways to the same folder. "linked/api.Server.pas" is "out/api.Server.pas". "deep/.." is the
  // parent of the link's target, "out", so "deep/../api.Dto.pas" is "out/api.Dto.pas"; shortened
  // as mere text it would be "api.Dto.pas" beside "out", and the collision would be missed.
  std::filesystem::create_directory_symlink("out", Folder.PathOf("linked"));
  std::filesystem::create_directory_symlink("out/sub", Folder.PathOf("deep"));
  const auto before = FolderContent(Folder.PathOf("out"));
  // A collision needs both files to be planned, so the cases bring the switches for that: -r for
  // the Server unit and -k for the OpenAPI document, while -j asks for the document by itself.
  const std::pair<TArguments, std::string> cases[] = {
      {{"-b", Base + ".Dto.pas"},
       "The compatibility unit would replace the unit api.Dto: both are to be "
       "written to \"" +
           Base + ".Dto.pas\""},
      {{"-j", Base + ".Runtime.pas"}, "The OpenAPI document would replace the unit api.Runtime"},
      {{"-u", Folder.PathOf("out/./api.Service.Intf.pas")},
       "The UUID map would replace the unit api.Service.Intf"},
      {{"-r", "-k", "-b", Folder.PathOf("linked/api.Server.pas")}, "\" are one file"},
      {{"-b", Folder.PathOf("deep/../api.Dto.pas")}, "The compatibility unit would replace the unit api.Dto"},
      {{"-k", "-u", Base + "-openapi.json"}, "The UUID map would replace the OpenAPI document"},
      {{"-u", Folder.PathOf("x"), "-b", Folder.PathOf("out/../x")},
       "compatibility unit would replace the UUID map"},
  };
  // Takes a copy of each case, as the arguments are extended below while the table is const.
  for (auto [arguments, message] : cases) {
    arguments.insert(arguments.end(), {"-f", Sample, "-o", Base});
    EXPECT_EQ(Run(arguments), 1) << message;
    // The message comes before any "Loading" line, which shows that the outputs are compared
    // before the input is read.
    EXPECT_THAT(Output, AllOf(StartsWith("Error: "), HasSubstr(message), Not(HasSubstr("Loading"))));
  }
  EXPECT_EQ(FolderContent(Folder.PathOf("out")), before);
}

TEST_F(Drelgen, RefusesAnOutputOverAnInput) {
  // A copy, so that a run that did write over its input would not spoil the sample for other
  // tests.
  const std::string document = Folder.Write("in.json", ReadFile(Sample));
  const std::string settings = Folder.Write("settings.ini", "");
  const std::string names = Folder.Write("names.txt", "");
  std::filesystem::create_symlink("in.json", Folder.PathOf("link.json"));
  const std::string link = Folder.PathOf("link.json");
  // Each kind of input meets an output at least once. The link is tried on both sides: as the
  // input, with its target as the output, and as the output, with its target as the input. A map
  // that is read with -m may not be written with -w either.
  const std::pair<TArguments, std::string> cases[] = {
      {{"-f", document, "-j", document}, "The OpenAPI document would replace the Discovery document"},
      {{"-f", document, "-u", Folder.PathOf("./in.json")},
       "The UUID map would replace the Discovery document"},
      {{"-f", document, "-b", document}, "The compatibility unit would replace the Discovery document"},
      {{"-f", document, "-w", document}, "The service map would replace the Discovery document"},
      {{"-f", link, "-j", document}, "which is read from \"" + link + "\""},
      {{"-f", document, "-j", link}, "The OpenAPI document would replace the Discovery document"},
      {{"-f", Sample, "-m", names, "-w", names}, "The service map would replace the service map"},
      {{"-f", Sample, "-C", settings, "-j", settings}, "would replace the settings"},
      {{"-f", Sample, "-R", names, "-u", names}, "would replace the reserved types"},
      {{"-f", Sample, "-T", names, "-b", names}, "would replace the type aliases"},
  };
  for (auto [arguments, message] : cases) {
    arguments.insert(arguments.end(), {"-o", Base});
    EXPECT_EQ(Run(arguments), 1) << message;
    EXPECT_THAT(Output, AllOf(HasSubstr("Error: "), HasSubstr(message)));
  }
  EXPECT_EQ(ReadFile(document), ReadFile(Sample));
  EXPECT_EQ(ReadFile(names), "");
  EXPECT_FALSE(HasUnit("Dto"));
}

TEST_F(Drelgen, NamesEachFileAfterItsUnitAndRefusesABaseWithoutAName) {
  // These names are not plain identifiers: one has a dash and a space, one a dot, and one is a
  // reserved word of Pascal. Pascal finds a unit by its file name, so the two have to match
  // whatever the base is turned into.
  for (const char* base : {"my-api v2", "two.parts", "end"}) {
    const kiv::test::TTempFolder folder;
    ASSERT_EQ(Run({"-q", "-cr", "-f", Sample, "-o", folder.PathOf(base)}), 0) << base;
    int units = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder.Path())) {
      // stem drops only the last extension, so "two.parts.Dto.pas" must hold the unit
      // "two.parts.Dto".
      EXPECT_THAT(ReadFile(file.path().string()), HasSubstr("\nunit " + file.path().stem().string() + ";\n"));
      ++units;
    }
    // Dto, Runtime, Service.Intf, Service.Impl and Server, as -cr asks for both sides.
    EXPECT_EQ(units, 5) << base;
  }

  // None of these paths ends in a name that the units could start with. The run has to refuse them
  // before it makes the folder "p", as the empty folder below shows.
  for (const std::string base : {"p/", "p/..", "."}) {
    EXPECT_EQ(Run({"-f", Sample, "-o", Folder.PathOf(base)}), 1) << base;
    EXPECT_THAT(Output, HasSubstr("ends without a name for the units"));
  }
  EXPECT_EQ(FolderContent(Folder.Path()).size(), 0u);
}

TEST_F(Drelgen, FetchesThePreferredOrTheNamedVersion) {
  kiv::test::TWebServer server;
  const kiv::test::TUntrustedWebServer untrusted;
  const auto entry = [](const char* version, const std::string& url, bool preferred = false) {
    return kiv::TJsonObject{
        {"name", "lending"}, {"version", version}, {"discoveryRestUrl", url}, {"preferred", preferred}};
  };
  kiv::TJsonArray items{entry("v0", server.Url("/sample")), entry("v1", server.Url("/sample"), true),
                        entry("v4", "")};
  using namespace std::string_literals;
  // The suffix s makes a std::string of the whole literal; as a C string it would end at the \0.
  // The version holds a line break and "Done." to show that text from the service list cannot add
  // a line of its own to the output.
  items.push_back({{"name", "forger"}, {"version", "v1\0 cut\nDone."s}, {"discoveryRestUrl", ""}});
  server.Serve("/apis", kiv::JsonText(kiv::TJsonObject{{"items", items}}));
  server.Serve("/sample", ReadFile(Sample));
  trevi::SetProviderDiscoveryURL(server.Url("/apis"));
  trevi::SetLogEnabled(false);

  // An empty version is the same as none, so the preferred v1 is taken although v0 comes first in
  // the list. "V0" finds v0 and "Lending" finds lending, so case does not matter. Of the two
  // failures, v4 is in the list but has no URL, and v5 is not there at all.
  const std::tuple<const char*, int, const char*> cases[] = {
      {"", 0, "Found service: lending v1\n"},
      {"V0", 0, "Found service: lending v0\n"},
      {"v4", 1, "No discovery URL for service lending v4\n"},
      {"v5", 1, "Service not found: Lending v5\n"}};
  for (const auto& [version, code, message] : cases) {
    EXPECT_EQ(Run({"-s", "Lending", "-V", version, "-o", Base}), code) << version;
    EXPECT_THAT(Output, HasSubstr(message));
  }

  // The only version of this service is not marked as preferred and is found all the same. The
  // whole output is compared: the \0 and the line break appear as \x00 and \x0A.
  EXPECT_EQ(Run({"-s", "forger", "-o", Base}), 1);
  EXPECT_EQ(Output,
            "Fetching service list...\nFound service: forger v1\\x00 cut\\x0ADone.\nNo discovery URL for "
            "service forger v1\\x00 cut\\x0ADone.\n");

  trevi::SetProviderDiscoveryURL(server.Url("/gone"));
  // With -q the line "Fetching service list..." is left out, so the cause of the failure is all
  // that is printed.
  EXPECT_EQ(Run({"-qs", "lending", "-o", Base}), 1);
  EXPECT_EQ(Output, "Failed to fetch service list from " + server.Url("/gone") + ": HTTP 404: Not Found\n");
  server.Serve("/empty", R"({"items":[]})");
  trevi::SetProviderDiscoveryURL(server.Url("/empty"));
  EXPECT_EQ(Run({"-qs", "lending", "-o", Base}), 1);
  EXPECT_THAT(Output, EndsWith("/empty: it lists no service\n"));
}

TEST_F(Drelgen, AFailedFetchSaysWhereAndWhyAndClearTextStaysOnThisMachine) {
  kiv::test::TWebServer server;
  const kiv::test::TUntrustedWebServer untrusted;
  server.Serve("/broken", "", "500 Internal Server Error");
  server.Serve("/odd", "{}", "999 Whatever");
  // JSON nested this deeply has to end in a message, not in a stack overflow.
  server.Serve("/deep", std::string(100'000, '['));
  // The redirects lead to an address that is reserved for documentation, so no real host is
  // involved if one is followed. The second spells its URL with a capital scheme, a port and
  // spaces, and has to be refused for the same reason as the plain one.
  server.Serve("/away", "", "302 Found\r\nLocation: http://192.0.2.1/doc");
  server.Serve("/spaced", "", "302 Found\r\nLocation: HTTP://192.0.2.1:80/a b?c d");
  const std::pair<std::string, std::string> cases[] = {
      {server.Url("/gone"), "HTTP 404: Not Found"},
      {server.Url("/broken"), "HTTP 500: Internal Server Error"},
      {server.Url("/odd"), "HTTP 999: Whatever"},
      {server.Url("/deep"), "deep"},
      {untrusted.Url(), "certificate"},
      {"http://192.0.2.1/doc", "Clear-text http is refused for a host other than this machine"},
      {server.Url("/away"), "A redirect: Clear-text http is refused"},
      {server.Url("/spaced"), "A redirect: Clear-text http is refused"},
      {"file:///etc/passwd", "Invalid URL: file:///etc/passwd"},
      {"/sample", "Invalid URL: /sample"},
      {server.Url("/a\nDone."), "\\x0ADone."}};
  kiv::TJsonArray items;
  // The name is made from the number of items so far, before the new one is added, so "api0"
  // belongs to the first case and the index in the loop below finds the right one.
  for (const auto& [url, cause] : cases)
    items.push_back({{"name", Format("api%d", items.size())}, {"version", "v1"}, {"discoveryRestUrl", url}});
  server.Serve("/apis", kiv::JsonText(kiv::TJsonObject{{"items", items}}));
  trevi::SetProviderDiscoveryURL(server.Url("/apis"));
  trevi::SetLogEnabled(false);

  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Run({"-qs", Format("api%d", i), "-o", Base}), 1) << cases[i].first;
    EXPECT_THAT(Output, AllOf(StartsWith("Failed to fetch discovery document from "), HasSubstr(": "),
                              HasSubstr(cases[i].second), EndsWith("\n")))
        << cases[i].first;
  }
  // The refused address must not turn up in a request to this server either, as it would if such a
  // Location were taken for a path on it.
  for (const std::string& request : server.Requests()) EXPECT_THAT(request, Not(HasSubstr("192.0.2.1")));
}

TEST_F(Drelgen, EveryFailureSaysWhyAndExitsWithOne) {
  const std::string deviceLink = Folder.PathOf("null");
  std::filesystem::create_symlink("/dev/null", deviceLink);
  const std::string folderLink = Folder.PathOf("folder");
  std::filesystem::create_symlink(Folder.Path(), folderLink);
  const std::string pipe = Folder.PathOf("pipe");
  // Nothing writes to this pipe, so a plain open for reading would wait forever and the test would
  // hang instead of failing.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string huge = Folder.Write("huge.json", "");
  // One byte more than 64 MiB, the smallest size that is refused. Resizing sets the length without
  // writing the content.
  std::filesystem::resize_file(huge, (64 << 20) + 1);
  int files = 0;
  // Counts up for the file name, so each case has a document of its own. All of them are written
  // while the table is built, before the first run.
  const auto withInput = [&](std::string_view content) {
    return TArguments{"-f", Folder.Write(std::to_string(++files), content), "-o", Base};
  };
  // From the command line down to the content of the documents. In the first case --help does not
  // help: the arguments are parsed as a whole before any of them takes effect, so an unknown
  // option fails the run.
  const std::pair<TArguments, std::string> cases[] = {
      {{"--help", "--nonsense"}, "Error: Unknown option --nonsense\nUse --help for usage information\n"},
      {{"-f"}, "Error: Option -f needs a value"},
      {{"-o", Base}, "Error: Either --service or --file must be specified"},
      {{"-s", "a"}, "Error: --output is required"},
      {{"-R", "absent"}, "Error: Reserved types file not found: absent"},
      {{"-C", "absent"}, "Error: Cannot open \"absent\""},
      {{"-f", Sample, "-o", "/dev/null/api"}, "Error: Cannot create"},
      {{"-f", Sample, "-o", Base, "-j", "/dev/full"},
       "Cannot replace \"/dev/full\": it is not a regular file"},
      {{"-f", Sample, "-o", Base, "-k", "-b", deviceLink},
       "Cannot replace \"" + deviceLink + "\": it is a link to \"/dev/null\", which is not a regular file"},
      {{"-f", Sample, "-o", Base, "-u", folderLink}, "which is not a regular file"},
      {{"-f", Sample, "-o", Base, "-u", Folder.Write("guids", "IBooksService=']; x")}, "is not a GUID"},
      {{"-f", "/dev/zero", "-o", Base}, "Failed to load file /dev/zero: \"/dev/zero\" is not a regular file"},
      {{"-f", pipe, "-o", Base}, "is not a regular file"},
      {{"-f", huge, "-o", Base}, "is larger than 64 MiB, the limit for an input file"},
      {{"-f", Sample, "-o", Base, "-m", "/dev/zero"}, "Error: \"/dev/zero\" is not a regular file"},
      {{"-f", Sample, "-o", Base, "-u", deviceLink}, "Error: \"" + deviceLink + "\" is not a regular file"},
      {{"-f", Sample, "-o", Base, "-C", pipe}, "is not a regular file"},
      {{"-f", Sample, "-o", Base, "-T", huge}, "is larger than 64 MiB"},
      {withInput("[]"), "does not contain a JSON object"},
      {withInput(std::string(100'000, '[')), "Failed to load file "},
      {withInput(R"({"schemas":{"A":{"properties":{"b":{"$ref":"B"}}}}})"),
       R"(Error: The "$ref" of schemas.A.properties.b names an unknown schema: "B")"},
      {withInput(R"({"schemas":{"A":{"additionalProperties":{"$ref":"B"}}}})"),
       R"(The "$ref" of schemas.A.additionalProperties names an unknown schema: "B")"},
      {withInput(R"({"schemas":{"A":{"properties":{"b":{"$ref":{"x":1}}}}}})"),
       R"(The "$ref" of schemas.A.properties.b names no schema: {"x":1})"},
      {withInput(R"({"resources":{"r":{"methods":{"m":{"id":"r.m","path":"p","response":{"$ref":"R"}}}}}})"),
       R"(The "$ref" of resources.r.methods.m.response names an unknown schema: "R")"},
      {withInput(R"({"schemas":{"A":{"properties":{"b":{"$ref":""}}}}})"),
       R"(Error: The "$ref" of schemas.A.properties.b names no schema: "")"},
      {withInput(R"({"schemas":{"A":{"properties":{"b":{"type":"array","items":{"$ref":5}}}}}})"),
       "The \"$ref\" of schemas.A.properties.b.items names no schema: 5"},
  };
  for (const auto& [arguments, message] : cases) {
    EXPECT_EQ(Run(arguments), 1) << message;
    EXPECT_THAT(Output, HasSubstr(message));
  }
  // Checked once after all cases, so a single failing run that left a unit or a document behind is
  // enough to show here.
  EXPECT_FALSE(HasUnit("Dto"));
  EXPECT_FALSE(kiv::FileExists(Base + "-openapi.json"));
  // The links to a device and to a folder were refused as outputs, so they must still be links and
  // not have been replaced by files.
  EXPECT_TRUE(std::filesystem::is_symlink(deviceLink));
  EXPECT_TRUE(std::filesystem::is_symlink(folderLink));
  // With both options given, the help is printed and not the version. The first lines of the two
  // texts differ after the number, which tells them apart.
  EXPECT_EQ(Run({"--version", "-h"}), 0);
  EXPECT_THAT(Output, StartsWith("drelgen v1.0.0 - Convert Google Discovery to Pascal\n\nUsage:"));
}

}  // namespace
}  // namespace drelgen
