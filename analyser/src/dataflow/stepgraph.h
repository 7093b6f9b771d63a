// A routine as a graph of steps, each of which does one thing to one variable or lock.

#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include <kivsonar/syntax.h>

namespace kivsonar {

enum TStepKind : uint8_t {
  skPass,
  skEntry,
  skReturn,
  skAbort,  // The end of a path that raises or halts.
  skCall,   // Code that may write the variables that routines name.

  // The subject is a variable.
  skRead,
  skMayReadAndWrite,
  skMayWrite,
  skOverwrite,  // A write that is never itself reported.
  skStore,
  skSelfStore,

  // The subject is a lock.
  skLock,
  skMayLock,
  skUnlock,

  skSharedWrite,
  skSynchronize,
};

using TStepId = uint32_t;

struct TStep {
  TStepKind Kind = skPass;
  uint32_t Subject = 0;
  const TNode* Site = nullptr;  // Steps of a finally part are repeated, and then share their site.
};

// Eight bytes, as a routine may have millions.
struct TEdge {
  TStepId From;
  uint32_t To : 31;
  uint32_t Doubtful : 1;  // Probably never taken. It can prevent a finding, but does not cause one.
};

struct TVariable {
  const TNode* Declaration;
  bool StartsDefined = false;
  bool IsGlobal = false;
  bool CallsMayWrite = false;
  bool IsLock = false;  // A critical section, which a lock operation reads and then any mention may write.
};

// Step 0 is the entry.
struct TStepGraph {
  std::deque<TStep> Steps;  // Which grows without a copy of those it has.
  std::vector<TEdge> Edges;
  std::vector<TVariable> Variables;
  std::vector<std::string_view> Locks;
};

// `routine` is null for the blocks of a module. There is no graph if it would be too large.
std::optional<TStepGraph> BuildStepGraph(const TNode* routine, const TNode& body);

// Finds which facts, up to 64 at a time, hold on some path to or from each step.
class TSolver {
 public:
  struct TEffect {
    uint64_t Adds = 0;
    uint64_t Removes = 0;
  };
  using TTransfer = std::function<TEffect(const TStep&)>;

  // For each step, in words just wide enough for the facts asked about.
  class TFacts {
   public:
    template <typename TWord>
    explicit TFacts(std::vector<TWord> words) : FWords(std::move(words)) {}

    uint64_t operator[](TStepId step) const {
      return std::visit([step](const auto& words) -> uint64_t { return words[step]; }, FWords);
    }

   private:
    std::variant<std::vector<uint8_t>, std::vector<uint16_t>, std::vector<uint32_t>, std::vector<uint64_t>>
        FWords;
  };

  // Takes over the graph's edges, which it keeps in its own form.
  explicit TSolver(TStepGraph& graph);

  bool Reachable(TStepId step) const { return FReachable[step]; }

  // The facts before each step, and those after it. Only those of `asked` are found.
  TFacts Forward(uint64_t asked, const TTransfer& transfer, bool followDoubtful = true) const;
  TFacts Backward(uint64_t asked, const TTransfer& transfer) const;

 private:
  struct TLinks {
    static constexpr uint32_t Doubtful = uint32_t{1} << 31;

    std::vector<uint32_t> Starts;  // Where each step's edges start.
    std::vector<uint32_t> Ends;    // The steps at their other ends, with Doubtful set for a doubtful one.
  };

  TLinks Successors() const;
  TLinks Predecessors() const;
  enum TStart : uint8_t { stEntry, stFirstToLast, stLastToFirst };

  TFacts Solve(const TLinks& links, TStart start, uint64_t asked, const TTransfer& transfer,
               bool followDoubtful) const;
  template <typename TWord>
  std::vector<TWord> SolveIn(const TLinks& links, TStart start, const TTransfer& transfer,
                             bool followDoubtful) const;

  const TStepGraph& FGraph;
  TLinks FSuccessors;
  TLinks FPredecessors;
  std::vector<bool> FReachable;
};

}  // namespace kivsonar
