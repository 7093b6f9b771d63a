#include <algorithm>
#include <bit>
#include <numeric>
#include <utility>

#include "dataflow/stepgraph.h"

namespace kivsonar {

TSolver::TSolver(TStepGraph& graph) : FGraph(graph), FSuccessors(Successors()) {
  std::vector<TEdge>().swap(graph.Edges);
  FPredecessors = Predecessors();
  const TFacts reached = Solve(
      FSuccessors, stEntry, 1, [](const TStep&) { return TEffect{1}; }, true);
  FReachable.resize(graph.Steps.size());
  for (TStepId step = 0; step < graph.Steps.size(); ++step)
    FReachable[step] = step == 0 || reached[step] != 0;
}

// A counting sort of the edges by the step that they leave.
TSolver::TLinks TSolver::Successors() const {
  TLinks links{std::vector<uint32_t>(FGraph.Steps.size() + 1), std::vector<uint32_t>(FGraph.Edges.size())};
  for (const TEdge& edge : FGraph.Edges) ++links.Starts[edge.From];
  std::partial_sum(links.Starts.begin(), links.Starts.end(), links.Starts.begin());
  for (const TEdge& edge : FGraph.Edges)
    links.Ends[--links.Starts[edge.From]] = edge.To | (edge.Doubtful != 0 ? TLinks::Doubtful : 0);
  return links;
}

// The same, by the step that they enter, made from the successors so that the edges need not be kept.
TSolver::TLinks TSolver::Predecessors() const {
  const TLinks& successors = FSuccessors;
  TLinks links{std::vector<uint32_t>(successors.Starts.size()),
               std::vector<uint32_t>(successors.Ends.size())};
  for (const uint32_t end : successors.Ends) ++links.Starts[end & ~TLinks::Doubtful];
  std::partial_sum(links.Starts.begin(), links.Starts.end(), links.Starts.begin());
  for (TStepId from = 0; from + 1 < successors.Starts.size(); ++from) {
    for (uint32_t i = successors.Starts[from]; i < successors.Starts[from + 1]; ++i) {
      const uint32_t end = successors.Ends[i];
      links.Ends[--links.Starts[end & ~TLinks::Doubtful]] = from | (end & TLinks::Doubtful);
    }
  }
  return links;
}

TSolver::TFacts TSolver::Forward(uint64_t asked, const TTransfer& transfer, bool followDoubtful) const {
  return Solve(FSuccessors, stFirstToLast, asked, transfer, followDoubtful);
}

TSolver::TFacts TSolver::Backward(uint64_t asked, const TTransfer& transfer) const {
  return Solve(FPredecessors, stLastToFirst, asked, transfer, true);
}

TSolver::TFacts TSolver::Solve(const TLinks& links, TStart start, uint64_t asked, const TTransfer& transfer,
                               bool followDoubtful) const {
  const int width = std::bit_width(asked);
  if (width <= 8) return TFacts(SolveIn<uint8_t>(links, start, transfer, followDoubtful));
  if (width <= 16) return TFacts(SolveIn<uint16_t>(links, start, transfer, followDoubtful));
  if (width <= 32) return TFacts(SolveIn<uint32_t>(links, start, transfer, followDoubtful));
  return TFacts(SolveIn<uint64_t>(links, start, transfer, followDoubtful));
}

// Each reachable step is taken once in the order given, or only the entry; a step whose facts grow after its
// turn goes on a stack to be taken again. Facts only ever grow, so that happens at most 64 times a step. The
// facts beyond the word are dropped, and so never passed on.
template <typename TWord>
std::vector<TWord> TSolver::SolveIn(const TLinks& links, TStart start, const TTransfer& transfer,
                                    bool followDoubtful) const {
  const size_t count = FGraph.Steps.size();
  std::vector<TWord> facts(count);
  std::vector<bool> isPending(count);
  std::vector<TStepId> pending;
  const auto take = [&](TStepId step) {
    isPending[step] = false;
    const TEffect effect = transfer(FGraph.Steps[step]);
    const auto passed = static_cast<TWord>((facts[step] & ~effect.Removes) | effect.Adds);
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
