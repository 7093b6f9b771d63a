#include <gtest/gtest.h>

#include <ebnf/lexer.h>
#include <kiv/test/tempfolder.h>
#include <kivsonar/orvsource.h>
#include <kivsonar/useanalysis.h>

namespace kivsonar {
namespace {

TEST(Resolver, BindsEveryNameOfAUnitThatMixesDialects) {
  TKivSonarProjectIndex index;
  const TKivSonarResolver resolver(index, KIV_TEST_DIR "/project/Dialects.pas");
  ASSERT_FALSE(resolver.Diagnostic()) << resolver.Diagnostic()->Message;
  Walk(*resolver.GetResolvedModule(), [](const TNode& node) {
    const bool isClause = node.Role == rOwner && !node.Parent->Child(rBody);
    EXPECT_TRUE(node.Kind != nkIdentifier || node.Target || isClause) << node.Name << " at " << node.Line;
    return true;
  });
}

TEST(UseAnalysis, FindsWhatTheMainBlockDoesNotReach) {
  const kiv::test::TTempFolder folder;
  TKivSonarProjectIndex index;
  const TKivSonarResolver resolver(index,
                                   folder.Write("p.pas",
                                                "var a, b: Byte; procedure P; begin Inc(a) end; procedure Q; "
                                                "begin b := 1 end; begin a := 0; P end."));
  TKivSonarUseAnalysis analysis(&resolver);
  TNodeList unused;
  ASSERT_TRUE(analysis.TryUnusedDeclarations(unused));
  ASSERT_EQ(unused.size(), 2u);
  EXPECT_EQ(kiv::Concat(unused[0]->Name, unused[1]->Name), "bQ");
  int reads = 0, writes = 0;
  EXPECT_TRUE(
      analysis.TryAccessCounts(EnumerateValueDecls(*resolver.GetResolvedModule())[0].Element, reads, writes));
  EXPECT_EQ(std::pair(reads, writes), std::pair(1, 2));
}

TEST(OrvSource, TakesTheDirectoriesThatExistInAValidTree) {
  const kiv::test::TTempFolder tree;
  TKivSonarAnalysisConfig config;
  TKivSonarDiagnostic diagnostic;
  const TKivSonarOrvSourceConfig source{.SourceDir = tree.Path()};
  EXPECT_FALSE(source.BuildRtlSourceConfig(config, diagnostic));
  EXPECT_EQ(diagnostic.File, tree.Path());
  tree.Write("rtl/inc/system.inc", "");
  tree.Write("rtl/freebsd/system.pp", "");
  EXPECT_TRUE(source.BuildRtlSourceConfig(config, diagnostic));
  EXPECT_EQ(config.IncludeDirs, (TKivSonarStringArray{tree.PathOf("rtl/inc"), tree.PathOf("rtl/freebsd")}));
  EXPECT_EQ(config.Defines.back(), "objext");
}

TEST(EbnfLexer, ReadsTokensWithPositionsAndRejectsTheRest) {
  ebnf::TEBNFLexer lexer("a_1 (* **)\n= \"'\" ,");
  EXPECT_EQ(lexer.GetNextToken().Value, "a_1");
  const ebnf::TToken equals = lexer.GetNextToken();
  EXPECT_EQ(equals.Type, ebnf::ttEquals);
  EXPECT_EQ(equals.Position.ToString(), "pos 12 (row: 2, col: 1)");
  EXPECT_EQ(lexer.GetNextToken().Value, "'");
  EXPECT_THROW(lexer.GetNextToken(), ebnf::EEBNFLexer);
  for (const char* open : {"(*)", "'a"})
    EXPECT_THROW(ebnf::TEBNFLexer(open).GetNextToken(), ebnf::EEBNFLexer);
}

}  // namespace
}  // namespace kivsonar
