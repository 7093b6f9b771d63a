// Compares the data flow with running random routines along every path, one path at a time.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <utility>

#include <kivsonar/dataflow.h>

namespace kivsonar {
namespace {

// Each statement has a line of its own, and the only variable is x.
std::string RandomStatement(std::mt19937& random, int depth, bool inLoop) {
  const auto part = [&](bool loop) {
    // The first statement is drawn into a variable because C++ does not fix the order in which
    // operands of + are evaluated. Two calls in one expression could give different routines from
    // the same seed.
    const std::string first = RandomStatement(random, depth - 1, loop);
    return "begin\n" + first + ";\n" + RandomStatement(random, depth - 1, loop) + "\nend";
  };
  const char* simple[] = {"x := F", "x := F", "WriteLn(x)",          "WriteLn(x)",
                          "Inc(x)", "Exit",   inLoop ? "Break" : "F"};
  // At depth 0 only the seven simple statements can be drawn, which ends the recursion.
  const size_t choice = random() % (depth > 0 ? 12 : 7);
  if (choice < 7) return simple[choice];
  if (choice == 7) return "while F do " + part(true);
  const std::string first = part(inLoop);
  // The finally part is built as if outside a loop, so no Break in it can leave it; a loop nested
  // inside may still have its own.
  if (choice == 8) return "try " + first + " finally " + part(false) + " end";
  if (choice == 9) return "try " + first + " except " + part(inLoop) + " end";
  return "if F then " + first + " else " + part(inLoop);
}

// The state of a path is the line of the last store, or 0 before the first, or ReadUnset once a read has
// found none: that is reported, and the reads after it are not.
class TPathRunner {
 public:
  static constexpr int ReadUnset = -1;
  // How a path leaves a statement. Outcomes pair this with the state in a set, so paths that agree
  // on both continue as one.
  enum TEnd { Normal, Fault, Exit, Break };
  using TOutcomes = std::set<std::pair<TEnd, int>>;

  // Runs the body from state 0, then sorts what the run recorded. The sets are never cleared, so
  // each body needs a new object.
  std::set<std::pair<int, int>> Findings(const TNode& body) {
    for (const auto& [end, store] : Run(body, 0)) {
      if (end != Fault) FKept.insert(store);
    }
    std::set<std::pair<int, int>> findings;
    // A line reached both with and without a stored value is strict; one reached only without is
    // not.
    for (const int line : FUndefined)
      findings.emplace(line, FDefined.contains(line) ? ffUninitializedStrict : ffUninitialized);
    for (const auto& [line, isUpdate] : FStores) {
      if (FRead.contains(line)) continue;
      if (isUpdate) findings.emplace(line, ffSelfAssigned);
      if (!isUpdate && FOverwritten.contains(line) && !FKept.contains(line))
        findings.emplace(line, ffDeadStore);
    }
    return findings;
  }

 private:
  TOutcomes Run(const TNode& node, int store) {
    if (node.Kind == nkAssignment || node.Kind == nkCallStatement) return RunSimple(node, store);
    TOutcomes outcomes;
    if (node.Kind == nkIf) {
      outcomes = Run(*node.Child(rThen), store);
      outcomes.merge(Run(*node.Child(rElse), store));
      // Evaluating the condition may itself fail, before either branch has run.
      outcomes.emplace(Fault, store);
    } else if (node.Kind == nkWhile) {
      RunLoop(node, store, outcomes);
    } else if (node.Kind == nkTry) {
      const TNode& handler = *node.Child(rHandler);
      for (const auto& [end, before] : Run(*node.FirstChild, store)) {
        // An except part runs only after a fault, a finally part after every end.
        const bool passesBy = handler.Kind == nkExceptPart && end != Fault;
        for (const auto& [next, after] : passesBy ? TOutcomes{{end, before}} : Run(handler, before)) {
          // A finally part that ends normally passes on the earlier end, so Exit stays Exit; an
          // except part turns the fault into Normal. Any other end of the handler replaces the
          // earlier one.
          outcomes.emplace(next == Normal && handler.Kind == nkFinallyPart ? end : next, after);
        }
      }
    } else {
      outcomes = {{Normal, store}};
      for (const TNode& child : node.Children()) {
        // The exchange empties the set before it is refilled: only normal ends enter the next
        // child, the others are carried past it.
        for (const auto& [end, before] : std::exchange(outcomes, {})) {
          outcomes.merge(end == Normal ? Run(child, before) : TOutcomes{{end, before}});
        }
      }
    }
    return outcomes;
  }

  void RunLoop(const TNode& loop, int store, TOutcomes& outcomes) {
    std::set<int> seen;
    for (std::vector<int> pending{store}; !pending.empty();) {
      const int before = pending.back();
      pending.pop_back();
      if (!seen.insert(before).second) continue;
      outcomes.insert({{Normal, before}, {Fault, before}});
      for (const auto& [end, after] : Run(*loop.Child(rBody), before)) {
        if (end == Normal) pending.push_back(after);
        outcomes.emplace(end == Break ? Normal : end, after);
      }
    }
  }

  TOutcomes RunSimple(const TNode& node, int store) {
    // A call with arguments has its name one level deeper than a bare call or an assignment
    // target.
    const std::string_view name =
        (node.FirstChild->Kind == nkCall ? node.FirstChild : &node)->FirstChild->Name;
    if (name == "Exit" || name == "Break") return {{name == "Exit" ? Exit : Break, store}};
    int after = store;
    if (name == "WriteLn" || name == "Inc") {
      if (store != ReadUnset) (store == 0 ? FUndefined : FDefined).insert(node.Line);
      FRead.insert(store);
      if (store == 0) after = ReadUnset;
    }
    // A fault keeps the state from before the statement, so a handler sees neither the new store
    // nor the mark of a reported read.
    if (name != "x" && name != "Inc") return {{Normal, after}, {Fault, store}};
    FOverwritten.insert(store);
    FStores[node.Line] = name == "Inc";
    return {{Normal, node.Line}, {Fault, store}};
  }

  // The first two sets hold lines of reads, the other three hold states, where 0 and ReadUnset
  // match no line in FStores.
  std::set<int> FUndefined, FDefined, FRead, FOverwritten, FKept;
  std::map<int, bool> FStores;
};

TEST(DataFlow, AgreesWithRunningEveryPath) {
  std::mt19937 random(1);
  TKivSonarProjectIndex index;
  for (int round = 0; round < 1000; ++round) {
    std::string text = "uses Lib; procedure P; var x: Integer; begin\n";
    for (int i = 0; i < 3; ++i) text += RandomStatement(random, 2, false) + ";\n";
    TKivSonarSourceFile source;
    source.AnalyzeText(std::to_string(round), text + "end; begin end.");
    // The index lives through all rounds, so the round number serves as a unique module name.
    index.AddModule(std::move(source));

    const TKivSonarResolver resolver(index, std::to_string(round));
    TKivSonarDataFlow flow(resolver);
    std::vector<TKivSonarFlowFinding> findings;
    TNodeList reads;
    TKivSonarStringArray names;
    ASSERT_TRUE(flow.TryFlowFindings(findings) && flow.TryUninitializedUses(reads, names));
    std::set<std::pair<int, int>> found;
    for (const auto& finding : findings) found.emplace(finding.Element->Line, finding.Kind);
    // Uninitialized reads come from a second query and join the same set, which also drops repeats
    // on a line.
    for (const TNode* read : reads) found.emplace(read->Line, ffUninitialized);
    ASSERT_EQ(found, TPathRunner().Findings(*EnumerateRoutines(*resolver.GetResolvedModule())[0].Body))
        << text;
  }
}

}  // namespace
}  // namespace kivsonar
