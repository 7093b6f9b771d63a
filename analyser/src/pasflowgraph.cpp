// Each step of the walk takes the block that control is in, which is null after a jump, and returns the block
// in which it goes on, or null if it cannot.

#include <kiv/analyser/pasflowgraph.h>

#include <algorithm>
#include <utility>

#include <kiv/core/format.h>
#include <kiv/core/stringmap.h>

namespace kiv {
namespace {

using namespace kivsonar;
using TBlock = TPasFlowGraphNode;

// AsText indexes this with Kind - nkBlock, so the names must stand in the order of the node kinds.
// The assertion below checks only their number.
constexpr std::string_view StatementClasses[] = {
    "TBlockStatement", "TAssignStatement", "TCallStatement", "TVarStatement",   "TIfStatement",
    "TCaseStatement",  "TCaseBranch",      "TElsePart",      "TWhileStatement", "TRepeatStatement",
    "TForStatement",   "TWithStatement",   "TTryStatement",  "TFinallyPart",    "TExceptPart",
    "TOnHandler",      "TRaiseStatement",  "TGotoStatement", "TLabelMark",      "TAsmStatement"};
static_assert(std::size(StatementClasses) == nkAsm - nkBlock + 1);

template <class TItem>
const TItem& ItemAt(const std::vector<TItem*>& items, size_t index) {
  if (index >= items.size()) throw ERangeError(Format("List index (%d) out of bounds", index));
  return *items[index];
}

// Builds the graph in one walk over the statements. Gotos and exception edges are only noted on
// the way and linked at the end, when the labels and the ordinary edges are known. The blocks live
// in a deque because adding to its end leaves pointers to earlier elements valid, and the builder
// keeps many of them.
class TGraphBuilder {
 public:
  // The entry is created first and the exit second; NumberNodes relies on the entry being at the
  // front.
  explicit TGraphBuilder(std::deque<TBlock>& blocks) : FBlocks(blocks), FEntry(New()), FExit(New()) {}

  void Build(const TNode* body) {
    if (body && body->Kind == nkAsm) return Link(Place(*body, After(FEntry)), FExit);
    if (!body || !body->FirstChild) return Link(FEntry, FExit);
    Link(WalkInside(*body, After(FEntry)), FExit);

    // A goto whose label is not found in the routine gets no edge.
    for (const auto& [label, block] : FGotos) {
      if (TBlock* const* target = FindValue(FLabels, label)) Link(block, *target);
    }
    // These come last, so LeadsTo can see the ordinary edges and no handler is linked twice from
    // the same block.
    for (const auto& [block, handler] : FExceptionEdges) {
      if (!LeadsTo(*block, *handler)) Link(block, handler);
    }
  }

 private:
  struct TLoop {
    TBlock* Break;
    TBlock* Continue;
  };

  TBlock* New() { return &FBlocks.emplace_back(); }

  static void Link(TBlock* from, TBlock* to) {
    if (from) from->AddSuccessor(*to);
  }

  static bool LeadsTo(const TBlock& from, const TBlock& to) {
    for (size_t i = 0; i < from.GetSuccessorCount(); ++i) {
      if (&from.GetSuccessor(i) == &to) return true;
    }
    return false;
  }

  // A null block gives a new block without a predecessor, which is how code after a jump still
  // gets its place in the graph.
  TBlock* After(TBlock* block) {
    TBlock* next = New();
    Link(block, next);
    return next;
  }

  // Null ends are paths that have jumped away. If all have, nothing flows on and no block is made.
  TBlock* Join(const std::vector<TBlock*>& ends) {
    if (std::ranges::all_of(ends, std::logical_not())) return nullptr;
    TBlock* join = New();
    for (TBlock* end : ends) Link(end, join);
    return join;
  }

  // The block must not be null. Within the guarded part of a try, the statement may raise, so its
  // block is noted as leading to the handler.
  TBlock* Place(const TNode& statement, TBlock* block) {
    block->AddStatement(statement);
    if (FHandler) FExceptionEdges.emplace_back(block, FHandler);
    return block;
  }

  // Walks a node's own statements, but not its handler or else part.
  TBlock* WalkInside(const TNode& node, TBlock* current) {
    for (const TNode& child : node.Children()) {
      if (child.Role == rItem || child.Role == rBody)
        current = child.IsStatement() ? Walk(&child, current) : current;
    }
    return current;
  }

  TBlock* WalkBranch(const TNode& branch, TBlock* from) {
    return WalkInside(branch, Place(branch, After(from)));
  }

  TBlock* Walk(const TNode* statement, TBlock* current) {
    if (!statement) return current;
    if (statement->Kind == nkLabelMark) {
      // A label opens a block even where control is null, since a goto may lead there.
      current = After(current);
      FLabels.emplace(statement->Name, current);
      return Place(*statement, current);
    }
    // Under a handler, a block that already holds a statement is not extended, so that each
    // statement leads to the handler from a block of its own.
    if (!current || (FHandler && current->GetStatementCount() > 0)) current = After(current);

    // Loops place themselves in the block of their test, so they must branch off before the
    // general Place below.
    if (statement->Kind == nkWhile || statement->Kind == nkFor) return WalkLoop(*statement, current);
    if (statement->Kind == nkRepeat) return WalkRepeat(*statement, current);
    Place(*statement, current);
    switch (statement->Kind) {
      case nkBlock:
      case nkWith:
        return WalkInside(*statement, current);
      case nkIf:
        return WalkIf(*statement, current);
      case nkCase:
        return WalkCase(*statement, current);
      case nkTry:
        return WalkTry(*statement, current);
      case nkGoto:
        FGotos.emplace_back(statement->Name, current);
        return nullptr;
      case nkRaise:
        // A raise adds no edge here: inside a try, Place has already noted the one to the handler.
        return nullptr;
      default:
        return Transfer(TransferKind(*statement), current);
    }
  }

  TBlock* Transfer(TPasFlowGraphTransfer transfer, TBlock* current) {
    if (transfer == ftExit) {
      Link(current, FExit);
    } else if (transfer != ftHalt) {
      // A break or continue outside of a loop is treated like an ordinary call.
      if (transfer == ftNone || FLoops.empty()) return current;
      Link(current, transfer == ftBreak ? FLoops.back().Break : FLoops.back().Continue);
    }
    return nullptr;
  }

  TBlock* WalkIf(const TNode& statement, TBlock* current) {
    TBlock* thenEnd = Walk(statement.Child(rThen), After(current));
    const TNode* otherwise = statement.Child(rElse);
    // Without an else, current itself is one of the ends, as a false condition goes straight on.
    // The then part is walked first and so becomes the first successor.
    return otherwise ? Join({thenEnd, Walk(otherwise, After(current))}) : Join({current, thenEnd});
  }

  TBlock* WalkCase(const TNode& statement, TBlock* current) {
    std::vector<TBlock*> ends;
    // Without an else part, a value may match no branch and pass straight on.
    if (!statement.Child(rElse)) ends.push_back(current);
    for (const TNode& branch : statement.Children()) {
      if (branch.IsStatement()) ends.push_back(WalkBranch(branch, current));
    }
    return Join(ends);
  }

  TBlock* WalkLoop(const TNode& statement, TBlock* current) {
    // The head holds the test: the end of the body and continue lead back to it, and it leads to
    // the body first and then to the block after the loop.
    TBlock* head = Place(statement, After(current));
    TBlock* body = After(head);
    return WalkLoopBody(statement, body, {After(head), head});
  }

  TBlock* WalkRepeat(const TNode& statement, TBlock* current) {
    TBlock* body = After(current);
    // The test block must exist before the body is walked, as continue leads to it. It is linked
    // to what follows and back to the body.
    TBlock* test = Place(statement, New());
    TBlock* after = After(test);
    Link(test, body);
    return WalkLoopBody(statement, body, {after, test});
  }

  TBlock* WalkLoopBody(const TNode& statement, TBlock* body, TLoop loop) {
    FLoops.push_back(loop);
    Link(WalkInside(statement, body), loop.Continue);
    FLoops.pop_back();
    // This is returned even if control cannot get there, as after a repeat whose body ends in an
    // exit.
    return loop.Break;
  }

  TBlock* WalkTry(const TNode& statement, TBlock* current) {
    TBlock* handler = New();
    TBlock* outer = std::exchange(FHandler, handler);
    TBlock* end = WalkInside(statement, current);
    // Restored before the handler is placed, because what its own part raises goes to the outer
    // handler.
    FHandler = outer;

    const TNode& part = *statement.Child(rHandler);
    Place(part, handler);
    // The normal end and the exceptions share the same finally blocks, so what follows the try
    // appears reachable from both.
    if (part.Kind == nkFinallyPart) {
      Link(end, handler);
      return WalkInside(part, handler);
    }

    std::vector<TBlock*> ends{end};
    // Each "on" branches from the handler's block; without them the except part runs on in that
    // block itself.
    if (part.FirstChild && part.FirstChild->Kind == nkOnHandler) {
      for (const TNode& on : part.Children()) ends.push_back(WalkBranch(on, handler));
    } else {
      ends.push_back(WalkInside(part, handler));
    }
    if (const TNode* otherwise = statement.Child(rElse)) ends.push_back(WalkBranch(*otherwise, handler));
    return Join(ends);
  }

  std::deque<TBlock>& FBlocks;
  TBlock* FEntry;
  TBlock* FExit;
  // The handler of the innermost try whose guarded part is being walked, or null.
  TBlock* FHandler = nullptr;
  std::vector<TLoop> FLoops;
  TTextMap<TBlock*> FLabels;
  std::vector<std::pair<std::string_view, TBlock*>> FGotos;
  std::vector<std::pair<TBlock*, TBlock*>> FExceptionEdges;
};

}  // namespace

// Goes by the name alone, with or without arguments: "exit" and "exit(5)" both give ftExit.
TPasFlowGraphTransfer TransferKind(const TNode& statement) {
  if (statement.Kind != nkCallStatement) return ftNone;
  const TNode* callee = statement.FirstChild;
  if (callee->Is(nkCall, tkOpenParen)) callee = callee->FirstChild;
  if (callee->Kind != nkIdentifier) return ftNone;
  constexpr std::pair<std::string_view, TPasFlowGraphTransfer> Transfers[] = {
      {"break", ftBreak}, {"continue", ftContinue}, {"exit", ftExit}, {"halt", ftHalt}};
  for (const auto& [name, transfer] : Transfers) {
    if (SameText(callee->Name, name)) return transfer;
  }
  return ftNone;
}

const TNode& TPasFlowGraphNode::GetStatement(size_t index) const { return ItemAt(FStatements, index); }

const TPasFlowGraphNode& TPasFlowGraphNode::GetSuccessor(size_t index) const {
  return ItemAt(FSuccessors, index);
}

TPasFlowGraph::TPasFlowGraph(const TNode* body) {
  TGraphBuilder(FBlocks).Build(body);
  // Must come before the loop, since it fills FOrder.
  NumberNodes();
  for (const TBlock* block : FOrder) {
    for (const TNode* statement : block->FStatements) FBlockOf.emplace(statement, block);
  }
}

// The walk is as deep as the routine is long, so it keeps its own stack: each block on the path, with how
// many of its successors are still to be visited.
void TPasFlowGraph::NumberNodes() {
  std::vector<std::pair<TBlock*, size_t>> path;
  const auto enter = [&](TBlock* block) {
    if (!std::exchange(block->FReached, true)) path.emplace_back(block, block->FSuccessors.size());
  };
  enter(&FBlocks.front());
  while (!path.empty()) {
    auto& [block, left] = path.back();
    if (left > 0) {
      // The references block and left are finished with before enter grows path, which may move
      // its elements.
      enter(block->FSuccessors[--left]);
    } else {
      FOrder.push_back(block);
      path.pop_back();
    }
  }
  // Reversed, a block stands before its successors, except where a loop leads back. As successors
  // are visited from the last to the first, an if is followed by its then part, its else part and
  // the join, in this order.
  std::ranges::reverse(FOrder);

  // Unreachable blocks follow in the order of their creation, so they have an index too. The exit
  // is among them if control never gets there.
  for (TBlock& block : FBlocks) {
    if (!block.FReached) FOrder.push_back(&block);
  }
  for (int index = 0; TBlock * block : FOrder) block->FIndex = index++;
}

const TPasFlowGraphNode& TPasFlowGraph::GetNode(size_t index) const { return ItemAt(FOrder, index); }

const TPasFlowGraphNode* TPasFlowGraph::NodeOf(const TNode* element) const {
  const TBlock* const* block = FindValue(FBlockOf, element);
  return block ? *block : nullptr;
}

std::string TPasFlowGraph::AsText(TPasFlowGraphTextOptions options) const {
  std::string text;
  for (const TBlock* block : FOrder) {
    text += Format("block %d%s\n", block->FIndex,
                   block == &Entry()  ? " entry"
                   : block == &Exit() ? " exit"
                                      : "");
    for (const TNode* statement : block->FStatements) {
      text.append("  stmt ").append(StatementClasses[statement->Kind - nkBlock]);
      if (options.Contains(ctoSourcePositions)) text += Format("@%d", statement->Line);
      text += '\n';
    }
    for (const TBlock* successor : block->FSuccessors) text += Format("  succ %d\n", successor->FIndex);
  }
  return text;
}

}  // namespace kiv
