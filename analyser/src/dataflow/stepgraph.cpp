// Turns statements into paths of steps.
//
// A finally part is written out once for each way of reaching it, so that a path which enters it by an
// exception cannot leave it as if all had gone well.

#include "dataflow/stepgraph.h"

#include <array>
#include <utility>

#include <kivsonar/limits.h>

#include "dataflow/idioms.h"
#include "dataflow/stepwriter.h"
#include "resolver/typeinfo.h"

namespace kivsonar {
namespace {

// jpFault is an exception from an expression. Unless it is caught, its path counts for nothing.
enum TJump : uint8_t { jpFault, jpRaise, jpExit, jpBreak, jpContinue, JumpCount };
using TTargets = std::array<TStepId, JumpCount>;

// Walks the statements in order, holding in Current the step where the path so far ends; adding a
// statement leaves Current where the next one follows. A jump looks its destination up in
// FTargets, which enclosing loops and try statements replace while their bodies are written and
// then restore.
class TPathBuilder : private TStepWriter {
 public:
  explicit TPathBuilder(const TNode* routine)
      : TStepWriter(routine), FResult(routine ? routine->Child(rResult) : nullptr) {}

  std::optional<TStepGraph> Build(const TNode& body) {
    FAbort = NewStep({skAbort});
    // The order is that of TJump. An expression's exception starts with no destination, and Link
    // drops such an edge, while a raise leads to the abort step.
    SetTargets({NoStep, FAbort, NewStep({skReturn}), NoStep, NoStep});
    AddInside(body);
    Link(Current, FTargets[jpExit]);
    for (const auto& [name, label] : FLabels) {
      if (!label.Placed) Link(label.Step, FAbort);
    }
    // The solver handles 64 facts a round, so the limit on steps shrinks as the rounds grow: 100
    // variables and 30 locks make 130 / 64 + 1 = 3 rounds, and allow a third of MaxFlowWork steps.
    const size_t rounds = (Graph.Variables.size() + Graph.Locks.size()) / 64 + 1;
    if (FGivenUp || Graph.Steps.size() > MaxFlowWork / rounds) return std::nullopt;
    Graph.Edges.shrink_to_fit();  // They are kept while the solver's tables are made.
    return std::move(Graph);
  }

 private:
  struct TLabel {
    TStepId Step;
    bool Placed = false;
  };

  // Fault must follow FTargets[jpFault], since Evaluate reads only Fault. AddLoopBody may assign
  // FTargets directly because it changes just the break and continue entries.
  void SetTargets(const TTargets& targets) {
    FTargets = targets;
    Fault = targets[jpFault];
  }

  void ContinueAt(TStepId step) {
    Link(Current, step);
    Current = step;
  }

  // Code after a jump goes on from a fresh step that nothing enters yet, so it is still written
  // but stays unreachable unless a label in it is reached by a goto.
  void JumpTo(TStepId step) {
    Link(Current, step);
    Current = NewStep();
  }

  void AddInside(const TNode& node) {
    for (const TNode& child : node.Children()) {
      if (child.IsStatement() && (child.Role == rItem || child.Role == rBody)) Add(child);
    }
  }

  // A path from `from` through the statement, if there is one, to `to`.
  void AddBranch(TStepId from, const TNode* statement, TStepId to) {
    Current = from;
    if (statement) Add(*statement);
    Link(Current, to);
  }

  void Add(const TNode& statement) {
    // Once the limit is passed, each further Add returns at once, so the copies of nested finally
    // parts cannot keep growing the graph; Build then returns nothing.
    FGivenUp |= Graph.Steps.size() > MaxFlowWork;
    if (FGivenUp) return;
    // clang-format off
    switch (statement.Kind) {
      case nkAssignment:    return Evaluate(statement);
      case nkCallStatement: return AddCall(statement);
      case nkVarStatement:  return AddVariables(statement);
      case nkIf:            return AddIf(statement);
      case nkCase:          return AddCase(statement);
      case nkWhile:         return AddWhile(statement);
      case nkRepeat:        return AddRepeat(statement);
      case nkFor:           return AddFor(statement);
      case nkGoto:          return JumpTo(LabelOf(statement).Step);
      case nkLabelMark:     return AddLabel(LabelOf(statement));
      case nkTry:           return statement.Child(rHandler)->Kind == nkFinallyPart ? AddFinally(statement)
                                                                                    : AddExcept(statement);
      default:              break;
    }
    // clang-format on
    if (statement.Kind == nkWith || statement.Kind == nkRaise) Evaluate(statement);
    AddInside(statement);
    if (statement.Kind == nkRaise) JumpTo(FTargets[jpRaise]);
  }

  void AddCall(const TNode& statement) {
    const TNode& call = *statement.FirstChild;
    const TNode* name = FinalName(call.Kind == nkCall ? *call.FirstChild : call);
    const bool isJump = name && IsSystemName(*name, "Exit Break Continue Halt RunError");
    if (!isJump || call.Kind == nkCall) Evaluate(statement);
    if (!isJump) {
      if (name && SeldomReturns(*name)) Append({}, true);
    } else if (kiv::SameText(name->Name, "Exit")) {
      if (call.Child(rArgument)) Touch(skOverwrite, FResult, call);
      JumpTo(FTargets[jpExit]);
    } else if (IsSystemName(*name, "Halt RunError")) {
      JumpTo(FAbort);
    } else if (FTargets[jpBreak] != NoStep) {
      // The break and continue targets are set or absent together, so one test serves both.
      // Outside a loop the path simply goes on.
      JumpTo(FTargets[kiv::SameText(name->Name, "Break") ? jpBreak : jpContinue]);
    }
  }

  void AddVariables(const TNode& statement) {
    Evaluate(statement);
    for (const TNode& variable : statement.Children()) {
      if (variable.Child(rValue)) Touch(skStore, &variable, variable);
    }
  }

  TLabel& LabelOf(const TNode& statement) {
    const auto [label, isNew] = FLabels.try_emplace(std::string(statement.Name));
    if (isNew) label->second.Step = NewStep();
    return label->second;
  }

  void AddLabel(TLabel& label) {
    FGivenUp |= std::exchange(label.Placed, true);  // It stands in a finally part, or is defined twice.
    ContinueAt(label.Step);
  }

  void AddIf(const TNode& statement) {
    Evaluate(statement);
    const TStepId fork = Current;
    const TStepId join = NewStep();
    AddBranch(fork, statement.Child(rThen), join);
    AddBranch(fork, statement.Child(rElse), join);
    Current = join;
  }

  void AddCase(const TNode& statement) {
    Evaluate(statement);
    const TStepId fork = Current;
    const TStepId join = NewStep();
    for (const TNode* branch : ChildStatements(statement)) AddBranch(fork, branch, join);
    if (!statement.Child(rElse)) Link(fork, join, MayBeExhaustive(statement));
    Current = join;
  }

  void AddLoopBody(const TNode& loop, TStepId next, TStepId after) {
    const TTargets outer = FTargets;
    FTargets[jpContinue] = next;
    FTargets[jpBreak] = after;
    AddInside(loop);
    ContinueAt(next);
    FTargets = outer;
  }

  void AddWhile(const TNode& loop) {
    const TStepId test = NewStep();
    const TStepId after = NewStep();
    ContinueAt(test);
    Evaluate(loop);
    // `while True` gets no edge from the test to `after`, so only a Break leads to that step.
    if (!IsSystemName(*loop.FirstChild, "True")) Link(Current, after);
    AddLoopBody(loop, test, after);
    Current = after;
  }

  void AddRepeat(const TNode& loop) {
    const TStepId start = NewStep();
    const TStepId after = NewStep();
    ContinueAt(start);
    // Continue must lead to the condition, so a step is made ahead of it. `until True` then has no
    // way back, and `until False` has none out but Break.
    AddLoopBody(loop, NewStep(), after);
    Evaluate(loop);
    if (!IsSystemName(*loop.Child(rValue), "True")) Link(Current, start);
    if (!IsSystemName(*loop.Child(rValue), "False")) Link(Current, after);
    Current = after;
  }

  // The bounds are evaluated once. A loop that does not run may or may not set its variable.
  void AddFor(const TNode& loop) {
    const TNode& control = *loop.FirstChild;
    const TNode* variable = control.Kind == nkVariable ? &control : control.Target;
    Evaluate(loop);
    // On the path past the loop this is the last write to the variable; on the path into the body,
    // the overwrite at `start` follows it.
    Touch(skMayWrite, variable, control);
    const TStepId start = NewStep();
    const TStepId after = NewStep();
    Link(Current, after, HasFixedBounds(loop));
    ContinueAt(start);
    Touch(skOverwrite, variable, control);
    AddLoopBody(loop, NewStep(), after);
    Link(Current, start);
    ContinueAt(after);
  }

  // The outer targets are back before the handler is written, so an exception or jump in a handler
  // leads outwards and not into itself.
  void AddProtected(const TNode& statement, const TTargets& targets) {
    const TTargets outer = FTargets;
    SetTargets(targets);
    AddInside(statement);
    SetTargets(outer);
  }

  void AddFinally(const TNode& statement) {
    TTargets entries;
    // A fault gets an entry even when nothing outside catches it, so that the finally part is
    // written for that path too; the end of that copy then links to NoStep, which is dropped.
    // Other jumps get an entry only if they have a destination.
    for (size_t jump = 0; jump < JumpCount; ++jump) {
      entries[jump] = jump == jpFault || FTargets[jump] != NoStep ? NewStep() : NoStep;
    }
    AddProtected(statement, entries);

    // Only a try-finally inside a finally part adds depth, because a protected body is not
    // repeated. The handler is written for the normal end and for each entered jump, up to 1 + 5 =
    // 6 times, so two levels can give 36 copies.
    FGivenUp |= ++FFinallyDepth > MaxFinallyNesting;
    const TStepId after = NewStep();
    AddBranch(Current, statement.Child(rHandler), after);
    for (size_t jump = 0; jump < JumpCount; ++jump) {
      if (entries[jump] != NoStep && IsEntered(entries[jump]))
        AddBranch(entries[jump], statement.Child(rHandler), FTargets[jump]);
    }
    --FFinallyDepth;
    Current = after;
  }

  void AddExcept(const TNode& statement) {
    TTargets targets = FTargets;
    // Raises and faults meet in one step, while Exit, Break and Continue keep their outer targets
    // and pass the handlers by.
    const TStepId caught = targets[jpFault] = targets[jpRaise] = NewStep();
    AddProtected(statement, targets);
    const TStepId after = NewStep();
    Link(Current, after);

    const TNode& part = *statement.Child(rHandler);
    const TNode* otherwise = statement.Child(rElse);
    if (part.FirstChild && part.FirstChild->Kind == nkOnHandler) {
      for (const TNode& handler : part.Children()) AddBranch(caught, &handler, after);
      // An exception that no handler names goes on to the outer Fault, which AddProtected has
      // restored.
      if (!otherwise) Link(caught, Fault);
    } else {
      AddBranch(caught, &part, after);
    }
    if (otherwise) AddBranch(caught, otherwise, after);
    Current = after;
  }

  const TNode* FResult;
  TTargets FTargets{};
  TStepId FAbort = NoStep;
  kiv::TTextMap<TLabel> FLabels;
  int FFinallyDepth = 0;
  bool FGivenUp = false;
};

}  // namespace

std::optional<TStepGraph> BuildStepGraph(const TNode* routine, const TNode& body) {
  return TPathBuilder(routine).Build(body);
}

}  // namespace kivsonar
