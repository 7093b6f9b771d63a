// The control-flow graph of one routine body. It needs only the syntax tree, which must outlive it.
//
// The graph shows the shape of the code, and is not sound for data flow as it stands: exit and break jump
// past a finally part, which has no edge for raising again, and the edge to a handler leaves a block that
// already holds the statement that raises. <kivsonar/dataflow.h> builds a finer graph of its own.

#pragma once

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include <kiv/core/set.h>
#include <kivsonar/syntax.h>

namespace kiv {

enum TPasFlowGraphTransfer : uint8_t { ftNone, ftBreak, ftContinue, ftExit, ftHalt };

// The jump that a statement makes by calling break, continue, exit or halt by its plain name.
TPasFlowGraphTransfer TransferKind(const kivsonar::TNode& statement);

enum TPasFlowGraphTextOption : uint8_t { ctoSourcePositions };
using TPasFlowGraphTextOptions = TSet<TPasFlowGraphTextOption>;

// A basic block. An index that is out of range raises ERangeError, here and in the graph.
class TPasFlowGraphNode {
 public:
  // Its number in the graph.
  int Index() const { return FIndex; }

  void AddStatement(const kivsonar::TNode& statement) { FStatements.push_back(&statement); }
  size_t GetStatementCount() const { return FStatements.size(); }
  const kivsonar::TNode& GetStatement(size_t index) const;

  void AddSuccessor(TPasFlowGraphNode& block) { FSuccessors.push_back(&block); }
  size_t GetSuccessorCount() const { return FSuccessors.size(); }
  const TPasFlowGraphNode& GetSuccessor(size_t index) const;

 private:
  friend class TPasFlowGraph;

  int FIndex = -1;
  bool FReached = false;
  std::vector<const kivsonar::TNode*> FStatements;
  std::vector<TPasFlowGraphNode*> FSuccessors;
};

// Blocks are numbered in reverse post-order from the entry; those that cannot be reached follow.
class TPasFlowGraph {
 public:
  // `body` is a routine's rBody child, or null.
  explicit TPasFlowGraph(const kivsonar::TNode* body);
  TPasFlowGraph(const TPasFlowGraph&) = delete;
  TPasFlowGraph& operator=(const TPasFlowGraph&) = delete;

  const TPasFlowGraphNode& Entry() const { return FBlocks[0]; }
  const TPasFlowGraphNode& Exit() const { return FBlocks[1]; }
  size_t GetNodeCount() const { return FOrder.size(); }
  const TPasFlowGraphNode& GetNode(size_t index) const;

  // The block that holds a statement, or null.
  const TPasFlowGraphNode* NodeOf(const kivsonar::TNode* element) const;

  bool Reachable(const TPasFlowGraphNode* block) const { return block && block->FReached; }

  // For each block its number, its statements and its successors, one to a line.
  std::string AsText(TPasFlowGraphTextOptions options = {}) const;

 private:
  void NumberNodes();

  std::deque<TPasFlowGraphNode> FBlocks;  // In the order of their creation.
  std::vector<TPasFlowGraphNode*> FOrder;
  std::unordered_map<const kivsonar::TNode*, const TPasFlowGraphNode*> FBlockOf;
};

}  // namespace kiv
