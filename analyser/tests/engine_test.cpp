/*
 * Runs the engine on small Pascal texts in temporary folders and compares the rule ids of the
 * issues, in their order, with a string. Many tests are tables of a text and the rules that it
 * must give, where an empty string stands for no finding. Line breaks in the texts matter, as
 * expected lines and columns count on them. Some tests use the sample project under KIV_TEST_DIR,
 * whose marks name the expected findings. The tests at the end turn to baselines, suppressions and
 * report formats.
 */
#include <kivsonar/engine.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <span>

#include <kiv/core/files.h>
#include <kiv/core/format.h>
#include <kiv/json/json.h>
#include <kiv/test/tempfolder.h>
#include <kivsonar/limits.h>
#include <kivsonar/output/sarif.h>
#include <kivsonar/output/sonarjson.h>
#include <kivsonar/output/text.h>
#include <kivsonar/rules/all.h>
#include <kivsonar/rules/parens.h>
#include <kivsonar/sourcefile.h>

namespace kivsonar {
namespace {

// A new engine for each call, so no setting of one test reaches the next. The markers, if given,
// are filled during the run.
TKivSonarIssueArray Analyse(TKivSonarStringArray files, TKivSonarSuppressionMap* markers = nullptr) {
  TKivSonarEngine engine;
  engine.SuppressionMap = markers;
  TKivSonarIssueCollector collector;
  engine.Run({.Files = std::move(files)}, collector);
  return collector.Issues();
}

// Shows number, kind and order of the issues in one comparison; no issues give an empty string.
std::string RulesOf(const TKivSonarIssueArray& issues) {
  TKivSonarStringArray rules;
  for (const TKivSonarIssue& issue : issues) rules.push_back(issue.RuleId);
  return kiv::Join(rules, " ");
}

std::string InRoutine(std::string_view body) {
  return kiv::Concat("uses Lib; procedure P(c: Boolean); var x: Integer; begin\n", body, "\nend; begin end.");
}

// Each body, after the head and closed as a routine, gives the rules of its pair.
void ExpectRulesAfter(std::string_view head, std::span<const std::pair<const char*, const char*>> cases) {
  for (const auto& [body, rules] : cases) {
    // The file name is the same in each case, so a folder of its own keeps the cases apart.
    const kiv::test::TTempFolder folder;
    EXPECT_EQ(RulesOf(Analyse({folder.Write("p.pas", kiv::Concat(head, body, "\nend; begin end."))})), rules)
        << body;
  }
}

TEST(Engine, EachRuleFindsItsHitAndSparesItsNearMiss) {
  const std::string file = KIV_TEST_DIR "/project/Sample.pas";
  const std::string text = kiv::ReadFile(file);
  // These sets keep duplicates, so a rule reported twice for a line with one mark fails the
  // comparison.
  std::multiset<std::pair<int, std::string>> marked, found;
  for (int number = 1; const std::string_view line : kiv::SplitLines(text)) {
    // A line of the sample ends in "//! " and a rule id where a finding is due. The id is the rest
    // of the line behind these four characters, so nothing may follow it.
    if (const size_t mark = line.find("//! "); mark != line.npos)
      marked.emplace(number, line.substr(mark + 4));
    ++number;
  }
  const TKivSonarIssueArray issues = Analyse({file});
  for (const TKivSonarIssue& issue : issues) found.emplace(issue.Line, issue.RuleId);
  EXPECT_EQ(found, marked);
  // The count is written out for each of the three formats, so a new mark in the sample means a
  // new number in all of them.
  EXPECT_TRUE(FormatText(issues).ends_with("\n19 issue(s)."));
  EXPECT_EQ(kiv::ParseJson(FormatSarif(issues))->at_pointer("/runs/0/results").as_array().size(), 19u);
  EXPECT_EQ(kiv::ParseJson(FormatSonarJson(issues))->at("issues").as_array().size(), 19u);
}

TEST(Engine, SettingsChooseTheRulesAndTheirParameters) {
  // Each run has its own collector, so findings under earlier settings do not add up.
  const auto rulesFound = [](const TKivSonarEngine& engine) {
    TKivSonarIssueCollector collector;
    engine.Run({.Files = {KIV_TEST_DIR "/project/Sample.pas"}}, collector);
    return RulesOf(collector.Issues());
  };
  TKivSonarEngine engine;
  // A pattern that picks the rules by name. The sample breaks this rule once, and no longer does
  // when the limit is 4.
  engine.ForwardedText = "*Depth";
  EXPECT_EQ(rulesFound(engine), "NestedGenericSpecializationDepth");
  engine.Config.RuleParams["NestedGenericSpecializationDepth"]["maxDepth"] = "4";
  EXPECT_EQ(rulesFound(engine), "");

  // Each message is a fragment to be found in the full text. Numbers must be plain digits: a plus
  // sign, a leading zero or a blank is refused, though a lenient conversion would take it.
  // Parameter names are case-sensitive.
  const std::pair<std::string_view, std::string_view> refused[] = {
      {"NoSuchRule.x=1", "There is no rule \"NoSuchRule\""},
      {"NestedGenericSpecializationDepth.MaxDepth=4", "has no parameter \"MaxDepth\""},
      {"NestedGenericSpecializationDepth.maxDepth=abc", "from 1 to 1000, not \"abc\""},
      {"NestedGenericSpecializationDepth.maxDepth=99999999999", "not \"99999999999\""},
      {"NestedGenericSpecializationDepth.maxDepth=-1", "not \"-1\""},
      {"NestedGenericSpecializationDepth.maxDepth=+5", "not \"+5\""},
      {"NestedGenericSpecializationDepth.maxDepth=05", "not \"05\""},
      {"NestedGenericSpecializationDepth.maxDepth= 5", "not \" 5\""},
      {"RemoveRedundantParentheses.keepAroundOperators=yes", "true or false, not \"yes\""},
  };
  for (const auto& [setting, message] : refused) {
    // "NoSuchRule.x=1" has its dot at 10 and its equals sign at 12, so the name is the one
    // character at 11.
    const size_t dot = setting.find('.'), equals = setting.find('=');
    const std::string rule(setting.substr(0, dot)), name(setting.substr(dot + 1, equals - dot - 1));
    EXPECT_THROW(
        {
          try {
            engine.SetRuleParam(rule, name, setting.substr(equals + 1));
          } catch (const EKivSonar& error) {
            EXPECT_NE(std::string_view(error.what()).find(message), std::string_view::npos) << error.what();
            // Thrown again so that EXPECT_THROW sees it; the inner handler is there to check the
            // text.
            throw;
          }
        },
        EKivSonar);
  }
  EXPECT_THROW(engine.AddSuppression({"[", "*"}), EKivSonar);
  engine.AddSuppression({"Parse*", "*"});
  // Written past the check in SetRuleParam(), so the run itself must refuse the value.
  engine.Config.RuleParams["NestedGenericSpecializationDepth"]["maxDepth"] = "-1";
  EXPECT_THROW(rulesFound(engine), EKivSonar);
  // Puts a valid value back. With -1 left in place, the runs below would throw for that and prove
  // nothing about the defines.
  engine.SetRuleParam("NestedGenericSpecializationDepth", "maxDepth", "4");
  for (const char* define : {"=5", " =1", "1X", "A B"}) {
    TKivSonarIssueCollector collector;
    EXPECT_THROW(engine.Run({.Files = {KIV_TEST_DIR "/project/Sample.pas"}, .Defines = {define}}, collector),
                 EKivSonar)
        << define;
  }

  engine.ForwardedText = "*Parenthes*";
  EXPECT_EQ(rulesFound(engine), "ParenthesizeAmbiguousNot RemoveRedundantParentheses");
  engine.ForwardedFlag = true;
  EXPECT_EQ(rulesFound(engine), "");
}

TEST(Engine, AUnitDeepInALongChainGetsTheSameReportWhateverElseIsInTheRun) {
  const kiv::test::TTempFolder folder;
  TKivSonarStringArray all;
  // Makes MaxUnitDepth + 51 units, each using the next. The last one uses a unit that does not
  // exist yet. Even from unit 2 the chain is longer than the limit.
  for (int i = 0; i <= MaxUnitDepth + 50; ++i) {
    all.push_back(
        folder.Write(kiv::Format("u%d.pas", i),
                     kiv::Format("unit u%d; interface uses u%d; implementation\n"
                                 "procedure P; var S: Integer; begin S := 1; S := 2; WriteLn(S) end; end.",
                                 i, i + 1)));
  }
  const auto reportOf = [&](const TKivSonarIssueArray& issues, std::string_view file) {
    TKivSonarStringArray lines;
    for (const TKivSonarIssue& issue : issues) {
      if (issue.File == file) lines.push_back(kiv::Concat(issue.RuleId, ":", std::to_string(issue.Line)));
    }
    return kiv::Join(lines, " ");
  };
  EXPECT_EQ(reportOf(Analyse({all[2]}), all[2]), "DeadStore:2");
  EXPECT_EQ(reportOf(Analyse(all), all[2]), "DeadStore:2");

  // The end of the chain turned into a circle: what fails once is not bound again for every other file.
  folder.Write(kiv::Format("u%d.pas", all.size()),
               kiv::Format("unit u%d; interface uses u%d; implementation end.", all.size(), all.size() - 1));
  const TKivSonarIssueArray inRun = Analyse(all);
  // One unit far from the circle, one on the way to it and one in it. The middle index is
  // MaxUnitDepth - 49, so the limit must not fall below 49.
  for (const size_t i : {size_t{2}, all.size() - 100, all.size() - 1}) {
    const std::string alone = reportOf(Analyse({all[i]}), all[i]);
    EXPECT_TRUE(alone.starts_with(i == 2 ? "ParseError:1" : "ResolveError:1")) << i << alone;
    EXPECT_EQ(reportOf(inRun, all[i]), alone) << i;
  }
}

TEST(Engine, UnitsThatUseOneAnotherAreNamedInTheirCycle) {
  const kiv::test::TTempFolder folder;
  folder.Write("cb.pas", "unit CB; interface uses CA; implementation end.");
  const TKivSonarIssueArray issues =
      Analyse({folder.Write("ca.pas", "unit CA;\ninterface uses CB; implementation end.")});
  ASSERT_EQ(RulesOf(issues), "ResolveError");
  EXPECT_EQ(issues[0].Line, 2);
  EXPECT_EQ(StripPositionPhrase(issues[0].Args[0]),
            "The interfaces of units use one another: CA uses CB uses CA");
}

TEST(Engine, StoresToStringsAreJudgedAsThoseToIntegersAndStartEmpty) {
  // The first store is dead because both branches replace it. Reading S into N, changing one
  // character, or passing S to SetLength or Delete needs the old text and keeps the store alive.
  // "S := S + 'x'" without an earlier store is no finding, as a string starts empty.
  const std::pair<const char*, const char*> cases[] = {
      {"S := 'x'; if c then S := 'a' else S := 'b'; WriteLn(S)", "DeadStore"},
      {"S := 'x'; N := S; S := 'y'; WriteLn(S + N)", ""},
      {"S := 'abc'; S[1] := 'z'; WriteLn(S)", ""},
      {"S := 'q'; SetLength(S, 5); Delete(S, 1, 1); WriteLn(S)", ""},
      {"S := S + 'x'; WriteLn(S)", ""},
      {"U := 'x'; U := 'y'; WriteLn(U)", ""},  // The record's assignment may run an operator.
  };
  const std::string head =
      "type TU = record class operator Implicit(const A: string): TU; end;\n"
      "procedure P(c: Boolean); var S, N: string; U: TU; begin\n";
  ExpectRulesAfter(head, cases);
  const kiv::test::TTempFolder folder;
  const TKivSonarIssueArray results = Analyse(
      {folder.Write("r.pas",
                    "function F: string; begin\nResult := 'x'; Result := 'y' end;\n"
                    "function G: string; begin Result := 'a'; Result := Result + 'b' end; begin end.")});
  ASSERT_EQ(RulesOf(results), "ResultOverwrittenBeforeExit");
  EXPECT_EQ(results[0].Line, 2);
}

TEST(Engine, AVariableThatAPathLeavesUnsetIsFoundThroughCasesLoopsAndLibraryCalls) {
  // The strict rule is for a variable that some path leaves unset, the other for one that no path
  // has set. A case over an Integer misses values unless it has an else, while one that names all
  // values of an enumeration or Boolean misses none. A call of an unknown routine may set its
  // argument, so it counts as a store. A read that always follows another unset read is not
  // reported again, whereas those in and behind an "if" are two findings.
  const std::pair<const char*, const char*> cases[] = {
      {"case n of 0..4: x := 1; 5..9: x := 2 end; WriteLn(x)", "UninitializedVariableStrict"},
      {"case n of 0..4: x := 1; 5..9: x := 2 else x := 3 end; WriteLn(x)", ""},
      {"case e of eA..eB: x := 1; eC: x := 2 end; WriteLn(x)", ""},
      {"case e of eA..eB: x := 1 end; WriteLn(x)", "UninitializedVariableStrict"},
      {"case c of False..True: x := 1 end; WriteLn(x)", ""},
      {"for n := 0 to High(D) do x := n; WriteLn(x)", "UninitializedVariableStrict"},
      {"for n := 0 to High(F) do x := n; WriteLn(x)", ""},
      {"for n := Low(TE) to High(TE) do x := n; WriteLn(x)", ""},
      {"WriteLn(IntToStr(x))", "UninitializedVariable"},
      {"S := Format('%d', [x]); WriteLn(S)", "UninitializedVariable"},
      {"x := StrToIntDef(S, 0); WriteLn(IntToStr(x))", ""},
      {"Unknown(x); WriteLn(x)", ""},
      {"while c do begin\nWriteLn(x);\nn := x;\nif n > 2 then WriteLn(x + 1);\nWriteLn(x) end",
       "UninitializedVariable"},
      {"while c do begin\nx := x + 1;\nWriteLn(x);\nn := x end", "UninitializedVariableStrict"},
      {"if c then WriteLn(x);\nWriteLn(x)", "UninitializedVariable UninitializedVariable"},
  };
  // D is an open array and may be empty, so a loop up to High(D) may not run at all. F has three
  // elements, so its loop does run, as does one from Low(TE) to High(TE).
  const std::string head =
      "uses SysUtils; type TE = (eA, eB, eC);\n"
      "procedure P(c: Boolean; n: Integer; e: TE; const D: array of Byte); var x: Integer; S: string;\n"
      "F: array[1..3] of Byte; begin\n";
  ExpectRulesAfter(head, cases);
}

TEST(Engine, DataFlowFollowsExceptionsAndJumps) {
  // F may raise before its value is stored, so the except part still reads the 1, and a finally
  // part may find x unset. Behind the whole try..finally x is set, since an exception would not
  // get there. Exit runs the finally part too and keeps "x := 1" alive. The loop on True ends by
  // Break alone, after the store. In "with Unknown", x may be a member, and behind @x a pointer
  // may read it, so neither gives a finding. ReadLn(x) overwrites the 1 unread.
  const std::pair<const char*, const char*> cases[] = {
      {"x := 1; try x := F except WriteLn(x) end", ""},
      {"try x := 1; if c then Exit; x := 2 finally if c then Log(x) end", ""},
      {"try x := F finally Done end; WriteLn(x)", ""},
      {"try x := F finally WriteLn(x) end", "UninitializedVariableStrict"},
      {"while True do begin x := F; if c then Break end; WriteLn(x)", ""},
      {"x := 1; with Unknown do x := 2; x := 3", ""},
      {"x := 1; Keep(@x); x := 2; x := 3", ""},
      {"x := 1; ReadLn(x); WriteLn(x)", "DeadStore"},
  };
  for (const auto& [body, rules] : cases) {
    const kiv::test::TTempFolder folder;
    EXPECT_EQ(RulesOf(Analyse({folder.Write("p.pas", InRoutine(body))})), rules) << body;
  }
}

TEST(Engine, AGlobalThatRoutinesNameIsReadTooEarlyOnlyBeforeAnyCall) {
  // Count is a global that several routines name. The getters and GetEnumerator store to it,
  // though the places that run them do not look like calls.
  const auto inProgram = [](std::string_view main) {
    return kiv::Concat(
        "type TBox = class function Get: Integer; function At(I: Byte): Integer; function GetEnumerator: "
        "TBox;\n"
        "function MoveNext: Boolean; property Current: Integer read Get;\n"
        "property V: Integer read Get; property Items[I: Byte]: Integer read At; default; end;\n"
        "var Count: Integer; Box: TBox; Hook: procedure; L: array of Byte; b: Byte;\n"
        "procedure Show; begin WriteLn(Count) end;\n"
        "function TBox.Get: Integer; begin Count := 1; Result := 0 end;\n"
        "function TBox.At(I: Byte): Integer; begin Count := I; Result := 0 end;\n"
        "function TBox.GetEnumerator: TBox; begin Count := 3; Result := Self end;\n"
        "function TBox.MoveNext: Boolean; begin Result := False end;\n"
        "begin\n",
        main, "\nend.");
  };
  // A call of Show silences the rule, even on one branch or in a try, although Show only reads
  // Count. SetLength and Length are built in and do not. A property, the default property or a
  // loop over Box runs a routine of TBox, while a loop over the array L runs none. A Show at the
  // end changes nothing, as it comes after the read.
  const std::pair<const char*, const char*> cases[] = {
      {"WriteLn(Count); Count := 1; Show", "UninitializedVariable"},
      {"SetLength(L, 2); WriteLn(Length(L) + Count); Show", "UninitializedVariable"},
      {"Box := TBox.Create; WriteLn(Count)", ""},
      {"Show; WriteLn(Count)", ""},
      {"if ParamCount > 0 then Show; WriteLn(Count)", ""},
      {"WriteLn(Box.V + Count)", ""},
      {"WriteLn(Box[0]); WriteLn(Count)", ""},
      {"Hook := @Show; Hook(); WriteLn(Count)", ""},
      {"for b in L do; WriteLn(Count); Show", "UninitializedVariable"},
      {"for b in Box do; WriteLn(Count)", ""},
      {"try Show except WriteLn(Count) end", ""},
      {"try Show finally WriteLn(Count) end", ""},
      {"Count := 2; WriteLn(Count); Show", ""},
  };
  for (const auto& [main, rules] : cases) {
    const kiv::test::TTempFolder folder;
    EXPECT_EQ(RulesOf(Analyse({folder.Write("p.pas", inProgram(main))})), rules) << main;
  }
}

TEST(Engine, AThreadRoutineTouchesAControlOnlyThroughAMemberThatMayBeOne) {
  // FSettings is a record, and the ancestry of TOwn and TData is known in full, so their members
  // pass despite names such as Caption and Enabled. TPanel comes from TControl, and TLabel and
  // TOther are declared nowhere in the text, so they may be controls. TFont is reported although
  // the text derives it from a plain TPersistent.
  const std::pair<const char*, const char*> cases[] = {
      {"if FSettings.Enabled then Exit", ""},
      {"FSettings.Inner.Visible := True", ""},
      {"FOwn.Caption := 'x'", ""},
      {"Enabled := FSettings.Enabled", ""},
      {"FLabel.Caption := 'x'", "VclAccessOffMainThread"},
      {"FPanel.Visible := FSettings.Enabled", "VclAccessOffMainThread"},
      {"FOther.Hint := ''", "VclAccessOffMainThread"},
      {"FData.Enabled := False", ""},
      {"FFont.Color := 0", "VclAccessOffMainThread"},
  };
  const std::string head =
      "uses Lib;\ntype TInner = record Visible: Boolean; end;\n"
      "TSettings = record Enabled: Boolean; Inner: TInner; end;\n"
      "TOwn = class Caption: string; end;\n"
      "TPanel = class(TControl) end;\n"
      "TBase = class end; TData = class(TBase) Enabled: Boolean; end;\n"
      "TPersistent = class end; TFont = class(TPersistent) Color: Integer; end;\n"
      "TWorker = class(TThread) FSettings: TSettings; FOwn: TOwn; FLabel: TLabel; FPanel: TPanel; FOther: "
      "TOther;\nFData: TData; FFont: TFont;\n"
      "Enabled: Boolean; procedure Execute; override; end;\n"
      "procedure TWorker.Execute; begin\n";
  ExpectRulesAfter(head, cases);
}

TEST(Engine, FindingsOfTheTreeAndTheFlowPointAtTheirToken) {
  const kiv::test::TTempFolder folder;
  const TKivSonarIssueArray issues = Analyse({folder.Write(
      "p.pas",
      "uses Lib; type TWorker = class(TThread) FLabel: TLabel; procedure Execute; override; end;\n"
      "procedure TWorker.Execute; var x: Integer; begin\n  x := 1;   x := 2;\n    FLabel.Caption := '';\n"
      "  if Terminated then WriteLn(x)\nend; begin end.")});
  ASSERT_EQ(RulesOf(issues), "DeadStore VclAccessOffMainThread");
  // Points at the first store, which is the dead one; the second is in column 13 of the same line.
  EXPECT_EQ(std::pair(issues[0].Line, issues[0].Column), std::pair(3, 3));
  // The access is placed at FLabel, where the expression starts, not at Caption.
  EXPECT_EQ(std::pair(issues[1].Line, issues[1].Column), std::pair(4, 5));
}

TEST(Engine, BuiltInNamesNeedNoLibraryUnit) {
  // Neither text has a uses clause, so TArray, IEnumerable, New and Dispose must be known without
  // one. New and Dispose also take a constructor or destructor as second argument.
  for (const char* text : {
           "var a: TArray<Byte>; e: IEnumerable<String>; begin a := TArray<Byte>.Create(1) end.",
           "type T = object constructor Init(n: Byte); destructor Done; end; var p: ^T;"
           "begin New(p, Init(1)); Dispose(p, Done) end.",
       }) {
    const kiv::test::TTempFolder folder;
    EXPECT_EQ(RulesOf(Analyse({folder.Write("p.pas", text)})), "") << text;
  }
}

TEST(Engine, BrokenFilesGiveDiagnosticsAndTheOthersAreAnalysed) {
  const kiv::test::TTempFolder folder;
  // From a.pas to f.pas: a file that does not exist, an open comment, a file that includes itself,
  // 100,000 open parentheses that must end in an error and not exhaust the stack, an unknown name,
  // and a unit that uses itself. g.pas is first in the list but last in the result, so the issues
  // do not follow the order of the request.
  const TKivSonarIssueArray issues = Analyse({
      folder.Write("g.pas", InRoutine("WriteLn(x)")),
      folder.PathOf("a.pas"),
      folder.Write("b.pas", "begin { open"),
      folder.Write("c.pas", "{$I c.pas}"),
      folder.Write("d.pas", InRoutine("x := " + std::string(100'000, '('))),
      folder.Write("e.pas", "begin Undeclared := 1 end."),
      folder.Write("f.pas", "unit f; interface uses f; implementation end."),
  });
  EXPECT_EQ(RulesOf(issues),
            "FileNotFound ScanError ParseError ParseError ResolveError ResolveError UninitializedVariable");
}

TEST(Engine, DiagnosticsSayWhatIsWrongWithTheInput) {
  const kiv::test::TTempFolder folder;
  folder.Write("a.inc", "{$I b.inc}");
  folder.Write("b.inc", "{$I a.inc}");
  // Writing a file below it makes sub.pas a folder, which can be neither analysed nor included.
  folder.Write("sub.pas/x", "");
  using namespace std::string_literals;
  const std::string nul = "begin\n  WriteLn(1);\0 end."s;
  // Inside a string, a comment or a part that $IFDEF leaves out, NUL is no fault, so 2.pas has no
  // issue.
  const std::string nulOutsideCode = "begin WriteLn('\0') { \0 } {$IFDEF X} \0 {$ENDIF} end."s;
  const TKivSonarIssueArray issues = Analyse({
      folder.Write("1.pas", nul),
      folder.Write("2.pas", nulOutsideCode),
      folder.Write("3.pas", "begin\n{$I a.inc}\nend."),
      folder.Write("4.pas", "begin {$I 4.pas} end."),
      folder.PathOf("sub.pas"),
      folder.Write("5.pas", "begin {$I sub.pas} {$I /dev/zero} end."),
  });
  // 5.pas has two faulty includes but one issue, which is about the first of them.
  ASSERT_EQ(RulesOf(issues), "ScanError ParseError ParseError FileNotFound FileNotFound");
  EXPECT_EQ(PositionPrefix(issues[0]), folder.PathOf("1.pas:2:14"));
  EXPECT_EQ(issues[0].Args[0],
            kiv::Concat("Illegal character #0 in file ", folder.PathOf("1.pas"), " at line 2"));
  EXPECT_EQ(StripPositionPhrase(issues[1].Args[0]),
            kiv::Format("The includes form a cycle: %s includes %s includes %s", folder.PathOf("a.inc"),
                        folder.PathOf("b.inc"), folder.PathOf("a.inc")));
  EXPECT_EQ(StripPositionPhrase(issues[2].Args[0]),
            kiv::Format("The includes form a cycle: %s includes %s", folder.PathOf("4.pas"),
                        folder.PathOf("4.pas")));
  EXPECT_EQ(StripPositionPhrase(issues[3].Args[0]), "Include file \"sub.pas\" is not a regular file");
  EXPECT_EQ(issues[4].Args[0], "A folder, not a file: " + folder.PathOf("sub.pas"));
}

TEST(Engine, AnElseIfChainIsABranchListAndNoNesting) {
  const auto chain = [](int links, const std::string& last) {
    std::string text = "procedure P(x: Integer); var y: Integer; begin\nif x = 0 then y := 0\n";
    for (int i = 1; i <= links; ++i) text += kiv::Format("else if x = %d then y := %d\n", i, i);
    return kiv::Concat(text, last, ";\nWriteLn(y) end; begin end.");
  };
  const kiv::test::TTempFolder folder;
  // Two links cost one nesting level, so MaxNesting + 500 links need half the limit plus 250 and
  // fit, while the 2 * MaxNesting links further down do not.
  EXPECT_EQ(RulesOf(Analyse({folder.Write("long.pas", chain(MaxNesting + 500, "else y := 1"))})), "");
  // Without a last else there is a path on which y stays unset.
  EXPECT_EQ(RulesOf(Analyse({folder.Write("open.pas", chain(MaxNesting + 500, ""))})),
            "UninitializedVariableStrict");
  EXPECT_EQ(RulesOf(Analyse({folder.Write("endless.pas", chain(2 * MaxNesting, "else y := 1"))})),
            "ParseError");
  std::string deep = "begin\n";
  // The innermost block still looks for a statement inside it, which takes one level more than
  // these MaxNesting blocks.
  for (int i = 0; i < MaxNesting; ++i) deep += "begin ";
  for (int i = 0; i < MaxNesting; ++i) deep += "end ";
  deep += "\nend.";
  EXPECT_EQ(RulesOf(Analyse({folder.Write("deep.pas", deep)})), "ParseError");
}

TEST(Engine, ReportsIncludedTextAtItsDirectiveAndStopsWhenAsked) {
  const kiv::test::TTempFolder folder;
  folder.Write("inc/body.inc", "\n\n\nWriteLn(x)");
  const std::string text = InRoutine("{$I body}");
  TKivSonarEngine engine;
  engine.OnProgress = [](const std::string&, int32_t index, int32_t total, bool& proceed) {
    // Ends the run when index reaches total. Both files have the same fault, yet B.pas alone is
    // reported, although a.pas is first in the list.
    proceed = index < total;
  };
  TKivSonarIssueCollector collector;
  engine.Run({.Files = {folder.Write("a.pas", text), folder.Write("B.pas", text)},
              .IncludeDirs = {folder.PathOf("inc")}},
             collector);
  ASSERT_EQ(RulesOf(collector.Issues()), "UninitializedVariable");
  EXPECT_EQ(PositionPrefix(collector.Issues()[0]), folder.PathOf("B.pas:2:1"));
}

TEST(Engine, ReadsTheRunTimeLibraryOnlyWhenAsked) {
  const kiv::test::TTempFolder tree;
  // The condition asks for 4-byte pointers, so Special is declared because the run below is for
  // i386.
  tree.Write("rtl/inc/system.inc",
             "{$IF (SizeOf(Pointer) = 4) and not Defined(objext)} var Special: Byte; {$IFEND}");
  tree.Write("rtl/freebsd/system.pp", "unit System; interface {$I system.inc} implementation end.");
  // Set for the whole process; the last argument replaces a value that the machine may already
  // have.
  setenv("ORVDIR", tree.PathOf("rtl").c_str(), 1);
  setenv("orvsrcdir", tree.Path().c_str(), 1);
  // Without the library source Special is an unknown name, hence the ResolveError.
  for (const bool useRtlSource : {false, true}) {
    TKivSonarEngine engine;
    engine.UseRtlSource = useRtlSource;
    TKivSonarIssueCollector collector;
    engine.Run({.Files = {tree.Write("p.pas", "begin Special := 1 end.")}, .Cpu = "i386"}, collector);
    EXPECT_EQ(RulesOf(collector.Issues()), useRtlSource ? "" : "ResolveError");
  }
}

TEST(Parentheses, RulesSurviveAParseErrorAndReportAStackOnce) {
  const kiv::test::TTempFolder folder;
  // The text is no program, so it fails to parse, but AnalyzeText() keeps the tokens and these
  // rules work on them. The three pairs around "a + b" are one finding.
  const auto issues =
      Analyse({folder.Write("p.pas", "x := (((a + b))) + (''); F((a.b)); if (a) then not F(a) = b")});
  EXPECT_EQ(RulesOf(issues),
            "ParseError RemoveRedundantParentheses RemoveRedundantParentheses RemoveRedundantParentheses");
}

TEST(Parentheses, AroundAnOperationTheyAreKeptWhenAsked) {
  TKivSonarSourceFile source;
  source.AnalyzeText("p.pas", "begin x := ((a + b)) + ((c)) + (d) end.");
  // The findings are ((a + b)), ((c)) and (d), with a double pair counted once. Sparing operations
  // leaves out the first.
  EXPECT_EQ(FindRedundantParens(source.Tokens()).size(), 3u);
  EXPECT_EQ(FindRedundantParens(source.Tokens(), true).size(), 2u);

  const kiv::test::TTempFolder folder;
  // The same text through the engine, where the parameter is a string: "true" must give 2 findings
  // and "false" 3.
  for (const auto& [keep, count] : {std::pair{"true", 2}, {"false", 3}}) {
    TKivSonarEngine engine;
    engine.SetRuleParam("RemoveRedundantParentheses", "keepAroundOperators", keep);
    TKivSonarIssueCollector collector;
    engine.Run({.Files = {folder.Write("p.pas", "begin x := ((a + b)) + ((c)) + (d) end.")}}, collector);
    EXPECT_EQ(std::ranges::count(collector.Issues(), std::string("RemoveRedundantParentheses"),
                                 &TKivSonarIssue::RuleId),
              count)
        << keep;
  }
}

TEST(Baseline, SkipsOddEntriesAndExplainsFailures) {
  TKivSonarBaseline baseline;
  std::string error;
  // An entry that is no object or whose fingerprint is no string is skipped. A rule id that is no
  // string does not cost the entry, which is kept with an empty one.
  EXPECT_TRUE(baseline.LoadFromJSON(
      R"({"issues": [1, {"fingerprint": 2}, {"fingerprint": "f", "ruleId": 3}]})", error));
  EXPECT_EQ(baseline.Entries, (TKivSonarBaselineEntryArray{{"f", "", ""}}));
  EXPECT_FALSE(baseline.LoadFromJSON("[]", error));
  EXPECT_EQ(error, "baseline root must be a JSON object");
  EXPECT_FALSE(baseline.LoadFromJSON("{", error));
  EXPECT_TRUE(error.starts_with("invalid baseline JSON: "));
  const std::pair<const char*, const char*> others[] = {
      {R"({"version": 99})", "not a baseline"},
      {R"({"_kivsonar": {"baseline": "99"}, "issues": []})", "baseline format \"99\" is not known"},
      {R"({"issues": {}})", "\"issues\" must be a JSON array"},
  };
  for (const auto& [text, message] : others) {
    EXPECT_FALSE(baseline.LoadFromJSON(text, error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
  // A byte order mark is accepted, and with the format mark present the list of issues may be
  // missing, unlike in the first text above.
  EXPECT_TRUE(baseline.LoadFromJSON("\xEF\xBB\xBF{\"_kivsonar\": {\"baseline\": \"1\"}}", error)) << error;
  const kiv::test::TTempFolder folder;
  EXPECT_FALSE(baseline.LoadFromFile(folder.Path(), error));
  EXPECT_EQ(error, "baseline file is a folder: " + folder.Path());
}

TEST(Suppressions, BaselineSurvivesMovedLinesAndYieldsToGlobsAndMarkers) {
  // Pins the value itself, as stored baselines hold such fingerprints and would no longer match if
  // the computation changed.
  EXPECT_EQ(ComputeFingerprint("DeadStore", "src/a.pas", " x  := 1; "), "deb5b15e8d4e537b");
  EXPECT_TRUE(GlobMatch("*", "*a"));

  const kiv::test::TTempFolder folder;
  const std::string file = folder.Write("p.pas", InRoutine("WriteLn(x)"));
  TKivSonarBaseline baseline;
  std::string error;
  // Goes through JSON and back, so the stored form is tested along with the matching.
  ASSERT_TRUE(baseline.LoadFromJSON(TKivSonarBaseline::FromIssues(Analyse({file})).ToJSON(), error));

  TKivSonarSuppressionMap markers;
  const auto issues = Analyse({folder.Write("p.pas", InRoutine("\n\nWriteLn(x) {NOSONAR}"))}, &markers);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_TRUE(baseline.FilterNewCode(issues).empty());
  const TKivSonarSuppressionGlobArray globs{{"Unin*", "*.pas"}};
  // All three ways apply to this issue. Taking one away at a time shows their order: marker,
  // pattern, baseline.
  EXPECT_EQ(ClassifySuppressions(issues, &markers, globs, baseline)[0].Suppression, ssNoSonar);
  EXPECT_EQ(ClassifySuppressions(issues, nullptr, globs, baseline)[0].Suppression, ssConfig);
  EXPECT_EQ(ClassifySuppressions(issues, nullptr, {}, baseline)[0].Suppression, ssBaseline);
}

TEST(Reports, ColumnsFollowEachFormatsConvention) {
  // Columns 3 to 7 count from 1 and include the last. SARIF wants the end behind it, so 3 and 8;
  // the Sonar format also counts from 0, which gives 2 and 7.
  const TKivSonarIssue issue{"R", "a.pas", 5, 3, 5, 7};
  EXPECT_EQ(kiv::JsonText(BuildPhysicalLocation(issue).at("region")),
            R"({"startLine":5,"startColumn":3,"endLine":5,"endColumn":8})");
  EXPECT_EQ(kiv::JsonText(BuildPrimaryLocation(issue).at("textRange")),
            R"({"startLine":5,"endLine":5,"startColumn":2,"endColumn":7})");
}

}  // namespace
}  // namespace kivsonar
