// Reads the findings off the step graph of each routine. Every question is put as "on some path", so the
// answers for the copies of one site are simply joined.

#include <kivsonar/dataflow.h>

#include <algorithm>
#include <bit>
#include <ranges>
#include <unordered_set>
#include <utility>

#include "dataflow/stepgraph.h"

namespace kivsonar {
namespace {

using TEffect = TSolver::TEffect;

// The 64 variables or locks that are solved together.
class TBatch {
 public:
  TBatch(size_t first, size_t total) : FFirst(first), FCount(std::min<size_t>(total - first, 64)) {}

  uint64_t All() const { return ~uint64_t{0} >> (64 - FCount); }
  uint64_t Bit(size_t subject) const {
    return subject - FFirst < FCount ? uint64_t{1} << (subject - FFirst) : 0;
  }

  // The step's bit if its kind lies in the range.
  uint64_t If(const TStep& step, TStepKind from, TStepKind to) const {
    return step.Kind >= from && step.Kind <= to ? Bit(step.Subject) : 0;
  }

 private:
  size_t FFirst;
  size_t FCount;
};

// What holds at a read, or after a store, on some path.
enum TFact : uint8_t {
  fcUndefined = 1 << 0,
  fcDefined = 1 << 1,
  fcRead = 1 << 2,
  fcOverwritten = 1 << 3,
  fcEnds = 1 << 4,  // The routine ends with the value unread and in place.
};

// A read or a store, and what holds there.
struct TSiteFacts {
  TStepId First;  // The first of its steps.
  uint8_t Facts = 0;

  bool Has(TFact fact) const { return (Facts & fact) != 0; }
};

class TRoutineAnalysis {
 public:
  TRoutineAnalysis(TStepGraph& graph, std::vector<TKivSonarFlowFinding>& flow,
                   std::vector<TKivSonarConcurrencyFinding>& concurrency)
      : FGraph(graph), FSolver(graph), FFlow(flow), FConcurrency(concurrency) {}

  void Run() {
    std::vector<uint8_t> facts(FGraph.Steps.size());
    for (size_t first = 0; first < FGraph.Variables.size(); first += 64)
      FollowVariables({first, FGraph.Variables.size()}, facts);
    for (const TStepId first : Sites(facts)) {
      const TSiteFacts site{first, facts[first]};
      FGraph.Steps[first].Kind == skRead ? JudgeRead(site) : JudgeStore(site);
    }
    if (std::ranges::any_of(FGraph.Steps, [](const TStep& step) { return step.Kind >= skSharedWrite; }))
      FollowLocks();
  }

 private:
  // Notes for each read and store of the batch what holds there. Each step's subject is in one batch only.
  void FollowVariables(const TBatch& batch, std::vector<uint8_t>& facts) const {
    uint64_t given = 0;
    uint64_t results = 0;
    uint64_t reachedByCalls = 0;
    for (size_t i = 0; i < FGraph.Variables.size(); ++i) {
      if (FGraph.Variables[i].StartsDefined) given |= batch.Bit(i);
      if (FGraph.Variables[i].Declaration->Kind == nkResult) results |= batch.Bit(i);
      if (FGraph.Variables[i].CallsMayWrite) reachedByCalls |= batch.Bit(i);
    }
    const auto writes = [&](const TStep& step) {
      return step.Kind == skCall ? reachedByCalls : batch.If(step, skMayReadAndWrite, skSelfStore);
    };
    const auto reads = [&](const TStep& step) { return batch.If(step, skRead, skMayReadAndWrite); };
    const auto kills = [&](const TStep& step) { return batch.If(step, skOverwrite, skSelfStore); };

    // One solution at a time, since each takes up to eight bytes a step.
    const auto note = [&](const TSolver::TFacts& holds, TFact fact) {
      for (TStepId id = 0; id < FGraph.Steps.size(); ++id) {
        const TStep& step = FGraph.Steps[id];
        const uint64_t bit = batch.If(step, skRead, skRead) | batch.If(step, skStore, skSelfStore);
        if ((holds[id] & bit) != 0) facts[id] |= fact;
      }
    };
    // Past a read that finds it undefined, which is reported, it counts as defined: one missing
    // initialisation is one finding, however often the reads after it repeat it.
    note(FSolver.Forward(
             batch.All(),
             [&](const TStep& step) {
               return TEffect{step.Kind == skEntry ? ~given : 0,
                              writes(step) | batch.If(step, skRead, skRead)};
             },
             false),
         fcUndefined);
    note(FSolver.Forward(
             batch.All(),
             [&](const TStep& step) { return TEffect{step.Kind == skEntry ? given : writes(step)}; }),
         fcDefined);
    note(FSolver.Backward(batch.All(),
                          [&](const TStep& step) {
                            return TEffect{reads(step), kills(step)};
                          }),
         fcRead);
    note(FSolver.Backward(batch.All(), [&](const TStep& step) { return TEffect{kills(step)}; }),
         fcOverwritten);
    note(FSolver.Backward(batch.All(),
                          [&](const TStep& step) {
                            return TEffect{step.Kind == skReturn  ? batch.All()
                                           : step.Kind == skAbort ? ~results
                                                                  : 0,
                                           kills(step)};
                          }),
         fcEnds);
  }

  // The first steps of the reachable reads and stores, in the order of their batches and then of their steps.
  // The facts of a site's other steps are joined into those of its first. The name in Inc(x) is the site of
  // both a read and a store.
  std::vector<TStepId> Sites(std::vector<uint8_t>& facts) const {
    const auto isSite = [&](TStepId id) {
      const TStepKind kind = FGraph.Steps[id].Kind;
      return (kind == skRead || (kind >= skStore && kind <= skSelfStore)) && FSolver.Reachable(id);
    };
    std::vector<TStepId> steps;
    steps.reserve(std::ranges::count_if(std::views::iota(TStepId{0}, TStepId(FGraph.Steps.size())), isSite));
    for (TStepId id = 0; id < FGraph.Steps.size(); ++id) {
      if (isSite(id)) steps.push_back(id);
    }
    const auto siteOf = [&](TStepId id) {
      return std::pair(FGraph.Steps[id].Kind == skRead, reinterpret_cast<uintptr_t>(FGraph.Steps[id].Site));
    };
    std::ranges::sort(
        steps, [&](TStepId a, TStepId b) { return std::pair(siteOf(a), a) < std::pair(siteOf(b), b); });

    size_t kept = 0;
    for (const TStepId id : steps) {
      if (kept > 0 && siteOf(id) == siteOf(steps[kept - 1])) {
        facts[steps[kept - 1]] |= facts[id];
      } else {
        steps[kept++] = id;
      }
    }
    steps.resize(kept);
    std::ranges::sort(steps, {}, [&](TStepId id) { return std::pair(FGraph.Steps[id].Subject / 64, id); });
    return steps;
  }

  void Report(const TSiteFacts& site, TKivSonarFlowFindingKind kind) {
    // One finding for a line is enough, however often it names the variable.
    const TStep& step = FGraph.Steps[site.First];
    const TNode& element = *step.Site;
    const uint64_t key =
        uint64_t{step.Subject} << 35 | uint64_t{kind} << 32 | static_cast<uint32_t>(element.Line);
    if (FReported.insert(key).second) FFlow.push_back({&element, element.Name, kind});
  }

  void JudgeRead(const TSiteFacts& site) {
    const TStep& step = FGraph.Steps[site.First];
    const TVariable& variable = FGraph.Variables[step.Subject];
    const bool defined = site.Has(fcDefined);
    if (!site.Has(fcUndefined) || (defined && (variable.IsLock || variable.IsGlobal))) return;
    if (variable.IsLock) {
      FConcurrency.push_back({step.Site, step.Site->Name, {}, cfUninitializedLock});
    } else {
      Report(site, defined ? ffUninitializedStrict : ffUninitialized);
    }
  }

  void JudgeStore(const TSiteFacts& site) {
    const TStep& step = FGraph.Steps[site.First];
    const TVariable& variable = FGraph.Variables[step.Subject];
    if (site.Has(fcRead) || variable.IsGlobal || variable.IsLock) return;
    const bool isResult = variable.Declaration->Kind == nkResult;
    if (step.Kind == skSelfStore && !isResult) {
      Report(site, ffSelfAssigned);
    } else if (site.Has(fcOverwritten) && !site.Has(fcEnds)) {
      Report(site, isResult ? ffResultOverwritten : ffDeadStore);
    }
  }

  // For each step, a lock that every path to it holds, taking the steps up to `lastKind` as locking.
  std::vector<const std::string_view*> HeldLocks(TStepKind lastKind) const {
    std::vector<const std::string_view*> held(FGraph.Steps.size());
    for (size_t first = 0; first < FGraph.Locks.size(); first += 64) {
      const TBatch batch(first, FGraph.Locks.size());
      const auto free = FSolver.Forward(batch.All(), [&](const TStep& step) {
        return TEffect{step.Kind == skEntry ? batch.All() : batch.If(step, skUnlock, skUnlock),
                       batch.If(step, skLock, lastKind)};
      });
      for (TStepId id = 0; id < FGraph.Steps.size(); ++id) {
        if (const uint64_t bits = batch.All() & ~free[id])
          held[id] = &FGraph.Locks[first + std::countr_zero(bits)];
      }
    }
    return held;
  }

  void FollowLocks() {
    const auto surely = HeldLocks(skLock);
    const auto probably = HeldLocks(skMayLock);
    std::unordered_set<const TNode*> reported;
    for (TStepId id = 0; id < FGraph.Steps.size(); ++id) {
      const auto& [kind, subject, site] = FGraph.Steps[id];
      const bool isFault = (kind == skSharedWrite && !probably[id]) || (kind == skSynchronize && surely[id]);
      if (!isFault || !FSolver.Reachable(id) || !reported.insert(site).second) continue;
      FConcurrency.push_back(
          kind == skSharedWrite
              ? TKivSonarConcurrencyFinding{site, site->Name, {}, cfSharedWrite}
              : TKivSonarConcurrencyFinding{site, *surely[id], site->Name, cfCallbackUnderLock});
    }
  }

  const TStepGraph& FGraph;
  TSolver FSolver;
  std::vector<TKivSonarFlowFinding>& FFlow;
  std::vector<TKivSonarConcurrencyFinding>& FConcurrency;
  std::unordered_set<uint64_t> FReported;
};

// Assembler may touch the variables of every routine around it; null stands for the module.
std::unordered_set<const TNode*> RoutinesWithAssembler(const TNode& module) {
  std::unordered_set<const TNode*> routines;
  Walk(module, [&](const TNode& node) {
    for (const TNode* inner = node.Kind == nkAsm ? &node : nullptr; inner;) {
      inner = EnclosingRoutine(*inner);
      if (!routines.insert(inner).second) break;
    }
    return true;
  });
  return routines;
}

}  // namespace

bool TKivSonarDataFlow::EnsureAnalyzed() {
  if (!FModule || std::exchange(FAnalyzed, true)) return FModule != nullptr;

  std::vector<TRoutineBody> bodies = EnumerateRoutines(*FModule);
  for (const TNode& part : FModule->Children()) {
    if (part.Kind == nkBody) bodies.push_back({nullptr, &part});
  }
  const std::unordered_set<const TNode*> opaque = RoutinesWithAssembler(*FModule);
  for (const auto& [routine, body] : bodies) {
    if (opaque.contains(routine)) continue;
    if (std::optional<TStepGraph> graph = BuildStepGraph(routine, *body))
      TRoutineAnalysis(*graph, FFlow, FConcurrency).Run();
  }

  const auto lineOf = [](const auto& finding) { return finding.Element->Line; };
  std::ranges::stable_sort(FFlow, {}, lineOf);
  std::ranges::stable_sort(FConcurrency, {}, lineOf);
  return true;
}

bool TKivSonarDataFlow::TryUninitializedUses(TNodeList& elements, TKivSonarStringArray& names) {
  if (!EnsureAnalyzed()) return false;
  elements.clear();
  names.clear();
  for (const TKivSonarFlowFinding& finding : FFlow) {
    if (finding.Kind != ffUninitialized) continue;
    elements.push_back(finding.Element);
    names.emplace_back(finding.Name);
  }
  return true;
}

bool TKivSonarDataFlow::TryFlowFindings(std::vector<TKivSonarFlowFinding>& findings) {
  if (!EnsureAnalyzed()) return false;
  findings = FFlow;
  std::erase_if(findings,
                [](const TKivSonarFlowFinding& finding) { return finding.Kind == ffUninitialized; });
  return true;
}

bool TKivSonarDataFlow::TryConcurrencyFindings(std::vector<TKivSonarConcurrencyFinding>& findings) {
  if (!EnsureAnalyzed()) return false;
  findings = FConcurrency;
  return true;
}

}  // namespace kivsonar
