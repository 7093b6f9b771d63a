#include <algorithm>
#include <numeric>
#include <utility>

#include "dataflow/stepgraph.h"

namespace kivsonar {

TSolver::TSolver(TStepGraph& graph) : FGraph(graph), FSuccessors(Index(false)), FPredecessors(Index(true)) {
  std::vector<TEdge>().swap(graph.Edges);
  const TFacts reached = Solve(
      FSuccessors, stEntry, [](const TStep&) { return TEffect{1}; }, true);
  FReachable.resize(graph.Steps.size());
  for (TStepId step = 0; step < graph.Steps.size(); ++step)
    FReachable[step] = step == 0 || reached[step] != 0;
}

// A counting sort of the edges by the step that they leave.
TSolver::TLinks TSolver::Index(bool reversed) const {
  TLinks links{std::vector<uint32_t>(FGraph.Steps.size() + 1), std::vector<uint32_t>(FGraph.Edges.size())};
  for (const TEdge& edge : FGraph.Edges) ++links.Starts[reversed ? edge.To : edge.From];
  std::partial_sum(links.Starts.begin(), links.Starts.end(), links.Starts.begin());
  for (const TEdge& edge : FGraph.Edges) {
    const TStepId from = reversed ? edge.To : edge.From;
    const TStepId to = reversed ? edge.From : edge.To;
    links.Ends[--links.Starts[from]] = to | (edge.Doubtful != 0 ? TLinks::Doubtful : 0);
  }
  return links;
}

TSolver::TFacts TSolver::Forward(const TTransfer& transfer, bool followDoubtful) const {
  return Solve(FSuccessors, stFirstToLast, transfer, followDoubtful);
}

TSolver::TFacts TSolver::Backward(const TTransfer& transfer) const {
  return Solve(FPredecessors, stLastToFirst, transfer, true);
}

// Each reachable step is taken once in the order given, or only the entry; a step whose facts grow after its
// turn goes on a stack to be taken again. Facts only ever grow, so that happens at most 64 times a step.
TSolver::TFacts TSolver::Solve(const TLinks& links, TStart start, const TTransfer& transfer,
                               bool followDoubtful) const {
  const size_t count = FGraph.Steps.size();
  TFacts facts(count);
  std::vector<bool> isPending(count);
  std::vector<TStepId> pending;
  const auto take = [&](TStepId step) {
    isPending[step] = false;
    const TEffect effect = transfer(FGraph.Steps[step]);
    const uint64_t passed = (facts[step] & ~effect.Removes) | effect.Adds;
    for (uint32_t i = links.Starts[step]; i < links.Starts[step + 1]; ++i) {
      const uint32_t to = links.Ends[i] & ~TLinks::Doubtful;
      if (((links.Ends[i] & TLinks::Doubtful) != 0 && !followDoubtful) || (passed & ~facts[to]) == 0)
        continue;
      facts[to] |= passed;
      if (!isPending[to]) {
        isPending[to] = true;
        pending.push_back(to);
      }
    }
  };

  if (start == stEntry) {
    take(0);
  } else {
    const auto nth = [&](size_t i) {
      return static_cast<TStepId>(start == stFirstToLast ? i : count - 1 - i);
    };
    for (size_t i = 0; i < count; ++i) isPending[nth(i)] = Reachable(nth(i));
    for (size_t i = 0; i < count; ++i) {
      if (Reachable(nth(i))) take(nth(i));
    }
  }
  while (!pending.empty()) {
    const TStepId step = pending.back();
    pending.pop_back();
    take(step);
  }
  return facts;
}

}  // namespace kivsonar
