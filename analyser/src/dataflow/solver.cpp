#include <algorithm>
#include <numeric>
#include <utility>

#include "dataflow/stepgraph.h"

namespace kivsonar {

TSolver::TSolver(TStepGraph& graph) : FGraph(graph), FSuccessors(Index(false)), FPredecessors(Index(true)) {
  std::vector<TEdge>().swap(graph.Edges);
  const TFacts reached = Solve(
      FSuccessors, {0}, [](const TStep&) { return TEffect{1}; }, true);
  FReachable.resize(graph.Steps.size());
  for (TStepId step = 0; step < graph.Steps.size(); ++step) {
    FReachable[step] = step == 0 || reached[step] != 0;
    if (FReachable[step]) FOrder.push_back(step);
  }
}

// A counting sort of the edges by the step that they leave.
TSolver::TLinks TSolver::Index(bool reversed) const {
  TLinks links{std::vector<uint32_t>(FGraph.Steps.size() + 1), std::vector<uint32_t>(FGraph.Edges.size())};
  for (const TEdge& edge : FGraph.Edges) ++links.Starts[reversed ? edge.To : edge.From];
  std::partial_sum(links.Starts.begin(), links.Starts.end(), links.Starts.begin());
  for (TEdge edge : FGraph.Edges) {
    if (reversed) std::swap(edge.From, edge.To);
    links.Ends[--links.Starts[edge.From]] = edge.To | (edge.Doubtful ? TLinks::Doubtful : 0);
  }
  return links;
}

TSolver::TFacts TSolver::Forward(const TTransfer& transfer, bool followDoubtful) const {
  return Solve(FSuccessors, {FOrder.rbegin(), FOrder.rend()}, transfer, followDoubtful);
}

TSolver::TFacts TSolver::Backward(const TTransfer& transfer) const {
  return Solve(FPredecessors, FOrder, transfer, true);
}

// Facts only ever grow, so a step returns to the stack at most 64 times.
TSolver::TFacts TSolver::Solve(const TLinks& links, std::vector<TStepId> pending, const TTransfer& transfer,
                               bool followDoubtful) const {
  TFacts facts(FGraph.Steps.size());
  std::vector<uint8_t> isPending(FGraph.Steps.size());
  for (const TStepId step : pending) isPending[step] = true;
  while (!pending.empty()) {
    const TStepId step = pending.back();
    pending.pop_back();
    isPending[step] = false;
    const TEffect effect = transfer(FGraph.Steps[step]);
    const uint64_t passed = (facts[step] & ~effect.Removes) | effect.Adds;
    for (uint32_t i = links.Starts[step]; i < links.Starts[step + 1]; ++i) {
      const uint32_t to = links.Ends[i] & ~TLinks::Doubtful;
      if (((links.Ends[i] & TLinks::Doubtful) != 0 && !followDoubtful) || (passed & ~facts[to]) == 0)
        continue;
      facts[to] |= passed;
      if (!std::exchange(isPending[to], true)) pending.push_back(to);
    }
  }
  return facts;
}

}  // namespace kivsonar
