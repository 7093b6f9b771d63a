/*
 * Checks the numbering and edges of the flow graph built from a routine body. Statement text is
 * wrapped in a minimal program, parsed, turned into a graph and compared as one line of text.
 */
#include <kiv/analyser/pasflowgraph.h>

#include <gtest/gtest.h>

#include <kiv/core/text.h>
#include <kivsonar/sourcefile.h>

namespace kiv {
namespace {

// The dump on one line, with "stmt" left out and ">" for "succ".
std::string Dump(std::string_view statements) {
  kivsonar::TKivSonarSourceFile source;
  source.AnalyzeText("p.pas", Concat("begin ", statements, " end."));
  const std::string text = TPasFlowGraph(source.Module()->Child(kivsonar::rBody)).AsText();
  // The final line break stays, and so does the first "block", which has no line break before it.
  return ReplaceAll(ReplaceAll(ReplaceAll(text, "\n  succ ", ">"), "\n  stmt", ""), "\nblock", ",");
}

TEST(FlowGraph, NumbersReachableBlocksFirstInReversePostOrder) {
  EXPECT_EQ(Dump(""), "block 0 entry>1, 1 exit\n");
  EXPECT_EQ(Dump("x := 1"), "block 0 entry>1, 1 TAssignStatement>2, 2 exit\n");
  EXPECT_EQ(Dump("if c then exit; x := 1"),
            "block 0 entry>1, 1 TIfStatement>2>3, 2 TCallStatement>4, 3 TAssignStatement>4, 4 exit\n");
  // Code that no path reaches is numbered after the exit block, although the exit has no incoming
  // edge here.
  EXPECT_EQ(Dump("raise E; break"), "block 0 entry>1, 1 TRaiseStatement, 2 exit, 3 TCallStatement>2\n");
  // With a label set twice the jump goes to the first mark; a jump to an unknown label gets no
  // successor.
  EXPECT_EQ(Dump("goto a; a: ; a: goto b"),
            "block 0 entry>1, 1 TGotoStatement>2, 2 TLabelMark>3, 3 TLabelMark TGotoStatement, 4 exit\n");
  EXPECT_EQ(Dump("try a; b finally end"),
            "block 0 entry>1, 1 TTryStatement>2, 2 TCallStatement>3>4, 3 TCallStatement>4, 4 TFinallyPart>5, "
            "5 exit\n");
}

TEST(FlowGraph, NumbersAVeryLongRoutine) {
  // Each round adds two blocks, the if and its call. With entry 0 and an empty block after the
  // last if, the exit gets 200002.
  std::string statements;
  for (int i = 0; i < 100'000; ++i) statements += "if c then x;";
  EXPECT_TRUE(Dump(statements).ends_with(" 200002 exit\n"));
}

}  // namespace
}  // namespace kiv
