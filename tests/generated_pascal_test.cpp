// The units that drelgen writes, as the analyser's parser and resolver see them.

#include <gtest/gtest.h>

#include <filesystem>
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
const kiv::TTextSet CompatNames = {"EApiError", "TApiClass", "TApiResource", "TComponent"};

void CollectUnbound(const TNode& module, std::set<std::string>& names) {
  Walk(module, [&](const TNode& node) {
    const bool imported = RunTimeNames.contains(node.Name) || CompatNames.contains(node.Name);
    if (node.Kind == nkIdentifier && !node.Target && !imported) names.emplace(node.Name);
    return node.Kind != nkAttributes;
  });
}

TEST(GeneratedPascal, ResolvesUnderEverySwitch) {
  const test::TCommand switchSets[] = {
      {}, {"-r"}, {"-c", "-r", "-d", "-e", "-a", "-L", "-Q"}, {"-a"}, {"-e"}};
  for (const char* document : {"examples/lending.json", "tests/hostile.json"}) {
    for (const test::TCommand& switches : switchSets) {
      const test::TTempFolder folder;
      test::TCommand command{test::ProgramPath("drelgen"), "-f",
                             kiv::Concat(KIV_TEST_DIR "/../generator/drelgen/", document), "-o",
                             folder.PathOf("api")};
      const bool hasClient = switches != test::TCommand{"-r"};
      if (hasClient) command.push_back("-b" + folder.PathOf("googleapi.pas"));
      command.insert(command.end(), switches.begin(), switches.end());
      SCOPED_TRACE(kiv::Join(command, " "));
      test::OutputOf(command);

      TKivSonarProjectIndex index;
      std::set<std::string> unbound;
      for (const auto& file : std::filesystem::directory_iterator(folder.Path())) {
        const TKivSonarResolver resolver(index, file.path());
        ASSERT_FALSE(resolver.Diagnostic()) << resolver.Diagnostic()->Message;
        CollectUnbound(*resolver.GetResolvedModule(), unbound);
      }
      EXPECT_EQ(kiv::Join(unbound, " "), "");
    }
  }
}

}  // namespace
}  // namespace kivsonar
