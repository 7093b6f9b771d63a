// The units that drelgen writes, as the analyser's parser and resolver see them.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include <kiv/test/process.h>
#include <kivsonar/resolver.h>

namespace kivsonar {
namespace {

namespace test = kiv::test;

// What the units may take from SysUtils and Classes, which are missing here.
const kiv::TTextSet RunTimeNames = {"Exception",      "Create",        "Message",     "FileDateToDateTime",
                                    "FormatDateTime", "IntToHex",      "IntToStr",    "StrToInt64Def",
                                    "StrToIntDef",    "StringReplace", "Trim",        "TryEncodeDate",
                                    "TryStrToInt",    "UpperCase",     "rfReplaceAll"};

// What the compatibility unit takes from its own imports.
const kiv::TTextSet CompatNames = {"Create", "EApiError", "TApiClass", "TApiResource", "TComponent"};

constexpr std::string_view CompatFile = "googleapi.pas";

// The switches that read a file, and a text for it that touches both documents.
const std::map<char, std::string_view> SwitchFiles = {
    {'R', "Book\nShelf\n"},
    {'T', "BookList=Catalogue\nItem=Entry\n"},
    {'m', "lending.shelves.books.list=Catalogue.browse\nhostile.b.items.get=Others.fetch\n"},
    {'u', ""},
    {'C', "[CodeGen]\nReservedTypeMode=1\nServiceNamePrefix=My\nServiceNameSuffix=Api\n"}};

void Generate(std::string_view document, std::string_view switches, const test::TTempFolder& folder) {
  test::TCommand command{test::ProgramPath("drelgen"), "-f",
                         kiv::Concat(KIV_TEST_DIR "/../generator/drelgen/", document), "-o",
                         folder.PathOf("api")};
  for (const char letter : switches) {
    command.push_back({'-', letter});
    if (letter == 'b') command.push_back(folder.PathOf(CompatFile));
    if (const std::string_view* text = kiv::FindValue(SwitchFiles, letter))
      command.push_back(folder.Write(std::string{letter}, *text));
  }
  test::OutputOf(command);
}

std::string UnboundNames(const TNode& module, const kiv::TTextSet& imported) {
  std::set<std::string> names;
  Walk(module, [&](const TNode& node) {
    if (node.Kind == nkIdentifier && !node.Target && !imported.contains(node.Name)) names.emplace(node.Name);
    return node.Kind != nkAttributes;
  });
  return kiv::Join(names, " ");
}

TEST(GeneratedPascal, ResolvesUnderEverySwitch) {
  for (const char* document : {"examples/lending.json", "tests/hostile.json"}) {
    for (const char* switches : {"b", "r", "ab", "eb", "RTmub", "RCb", "crdeaLQb", "crdeaLQRTmuCb"}) {
      SCOPED_TRACE(kiv::Concat(document, " -", switches));
      const test::TTempFolder folder;
      Generate(document, switches, folder);

      TKivSonarProjectIndex index;
      int units = 0;
      for (const std::filesystem::path& file : std::filesystem::directory_iterator(folder.Path())) {
        if (file.extension() != ".pas") continue;
        const TKivSonarResolver resolver(index, file);
        ASSERT_FALSE(resolver.Diagnostic()) << resolver.Diagnostic()->Message;
        const kiv::TTextSet& imported = file.filename() == CompatFile ? CompatNames : RunTimeNames;
        EXPECT_EQ(UnboundNames(*resolver.GetResolvedModule(), imported), "") << file;
        ++units;
      }
      EXPECT_GT(units, 0);
    }
  }
}

}  // namespace
}  // namespace kivsonar
