/*
 * Runs name resolution, use analysis, the RTL source setup and the EBNF lexer on small inputs and
 * compares the results with fixed expectations. The use analysis cases write a program to a
 * temporary folder, resolve it through a project index and hand the resolver to the analysis.
 * Expected names are compared as joined text, so their order counts as well as their presence.
 */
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
    // An owner name whose parent has no body may stay without a target; every other identifier
    // must have one. The role is tested first, so Parent is followed only from a node that is some
    // node's child.
    const bool isClause = node.Role == rOwner && !node.Parent->Child(rBody);
    EXPECT_TRUE(node.Kind != nkIdentifier || node.Target || isClause) << node.Name << " at " << node.Line;
    return true;
  });
}

TEST(UseAnalysis, FindsWhatTheMainBlockDoesNotReach) {
  const kiv::test::TTempFolder folder;
  TKivSonarProjectIndex index;
  // Q is never called, so Q is unused, and so is b, which only Q touches. P is called from the
  // main block, which keeps P and a in use.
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
  // Element 0 is a, the first variable declared. Inc(a) counts as one read and one write, and a :=
  // 0 adds the second write.
  EXPECT_TRUE(
      analysis.TryAccessCounts(EnumerateValueDecls(*resolver.GetResolvedModule())[0].Element, reads, writes));
  EXPECT_EQ(std::pair(reads, writes), std::pair(1, 2));
}

TEST(UseAnalysis, CountsWhatTheLanguageCallsAsUsed) {
  // What a default property, or a loop over a value, needs is used; the same in a routine not called is not.
  const std::string types =
      "type TEnum = class function MoveNext: Boolean; function GetCurrent: Integer; "
      "property Current: Integer read GetCurrent; end;\n"
      "TList = class function GetItem(I: Integer): Integer; function GetEnumerator: TEnum; "
      "property Items[I: Integer]: Integer read GetItem; default; end;\n"
      "TChild = class(TList) end;\n"
      "TPlain = class function GetItem(I: Integer): Integer; "
      "property Items[I: Integer]: Integer read GetItem; end;\n";
  const std::string bodies =
      "function TEnum.MoveNext: Boolean; begin Result := False end;\n"
      "function TEnum.GetCurrent: Integer; begin Result := 0 end;\n"
      "function TList.GetItem(I: Integer): Integer; begin Result := I end;\n"
      "function TList.GetEnumerator: TEnum; begin Result := TEnum.Create end;\n"
      "function TPlain.GetItem(I: Integer): Integer; begin Result := I end;\n";
  // In the first case L[0] needs the default property and the loop needs the enumerator, though
  // neither is named. In the second, C reaches the same members through its ancestor, so only L is
  // left over. In the third, the uses sit in a routine that is not called. TEnum and TList are
  // then listed without their members, while GetItem and Items after TChild belong to TPlain,
  // which P keeps in use.
  const std::pair<const char*, const char*> cases[] = {
      {"begin WriteLn(L[0]); for V in L do WriteLn(V); WriteLn(P.Items[0]) end.", "TChild C Unused"},
      {"begin WriteLn(C[1]); for V in C do; WriteLn(P.Items[0]) end.", "L Unused"},
      {"procedure Never; begin WriteLn(L[0]); for V in L do end; begin P.Free end.",
       "TEnum TList TChild GetItem Items L C V Unused Never"},
  };
  for (const auto& [main, unused] : cases) {
    // Each case gets its own folder and index, because all of them write a file of the same name.
    const kiv::test::TTempFolder folder;
    TKivSonarProjectIndex index;
    const TKivSonarResolver resolver(
        index, folder.Write("p.pas", types + "var L: TList; C: TChild; P: TPlain; V: Integer;\n" + bodies +
                                         "procedure Unused; begin end;\n" + main));
    ASSERT_FALSE(resolver.Diagnostic()) << resolver.Diagnostic()->Message;
    TKivSonarUseAnalysis analysis(&resolver);
    TNodeList found;
    ASSERT_TRUE(analysis.TryUnusedDeclarations(found));
    TKivSonarStringArray names;
    for (const TNode* node : found) names.emplace_back(node->Name);
    EXPECT_EQ(kiv::Join(names, " "), unused) << main;
  }
}

TEST(OrvSource, TakesTheDirectoriesThatExistInAValidTree) {
  const kiv::test::TTempFolder tree;
  // The same config goes through the failing call and the successful one, so the exact comparison
  // of IncludeDirs also requires that the failed call leaves no directory behind in the final
  // list.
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
  // Positions count from 1 and include the line break: the equals sign is the 12th character and
  // the first of row 2. The comment before it closes at its last star, and a quote of one kind may
  // stand inside quotes of the other.
  ebnf::TEBNFLexer lexer("a_1 (* **)\n= \"'\" ,");
  EXPECT_EQ(lexer.GetNextToken().Value, "a_1");
  const ebnf::TToken equals = lexer.GetNextToken();
  EXPECT_EQ(equals.Type, ebnf::ttEquals);
  EXPECT_EQ(equals.Position.ToString(), "pos 12 (row: 2, col: 1)");
  EXPECT_EQ(lexer.GetNextToken().Value, "'");
  EXPECT_THROW(lexer.GetNextToken(), ebnf::EEBNFLexer);
  // The star that opens a comment cannot also close it, so the first input is an unclosed comment,
  // and the second an unclosed string.
  for (const char* open : {"(*)", "'a"})
    EXPECT_THROW(ebnf::TEBNFLexer(open).GetNextToken(), ebnf::EEBNFLexer);
}

}  // namespace
}  // namespace kivsonar
