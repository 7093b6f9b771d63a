// Reads the findings off the step graph of each routine. Every question is put as "on some path", so the
// answers for the copies of one site are simply joined.

#include <kivsonar/dataflow.h>

#include <algorithm>
#include <bit>
#include <unordered_map>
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
struct TSiteFacts {
  TStep Step;
  bool Undefined = false;
  bool Defined = false;
  bool Read = false;
  bool Overwritten = false;
  bool Ends = false;  // The routine ends with the value unread and in place.
};

class TRoutineAnalysis {
 public:
  TRoutineAnalysis(const TStepGraph& graph, std::vector<TKivSonarFlowFinding>& flow,
                   std::vector<TKivSonarConcurrencyFinding>& concurrency)
      : FGraph(graph), FSolver(graph), FFlow(flow), FConcurrency(concurrency) {}

  void Run() {
    for (size_t first = 0; first < FGraph.Variables.size(); first += 64)
      FollowVariables({first, FGraph.Variables.size()});
    for (const TSiteFacts& site : FSites) site.Step.Kind == skRead ? JudgeRead(site) : JudgeStore(site);
    if (std::ranges::any_of(FGraph.Steps, [](const TStep& step) { return step.Kind >= skSharedWrite; }))
      FollowLocks();
  }

 private:
  void FollowVariables(const TBatch& batch) {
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

    const auto undefined = FSolver.Forward(
        [&](const TStep& step) {
          return TEffect{step.Kind == skEntry ? ~given : 0, writes(step)};
        },
        false);
    const auto defined = FSolver.Forward(
        [&](const TStep& step) { return TEffect{step.Kind == skEntry ? given : writes(step)}; });
    const auto read = FSolver.Backward([&](const TStep& step) { return TEffect{reads(step), kills(step)}; });
    const auto overwritten = FSolver.Backward([&](const TStep& step) { return TEffect{kills(step)}; });
    const auto ends = FSolver.Backward([&](const TStep& step) {
      return TEffect{step.Kind == skReturn ? batch.All() : step.Kind == skAbort ? ~results : 0, kills(step)};
    });

    for (TStepId id = 0; id < FGraph.Steps.size(); ++id) {
      const TStep& step = FGraph.Steps[id];
      const uint64_t bit = batch.If(step, skRead, skRead) | batch.If(step, skStore, skSelfStore);
      if (bit == 0 || !FSolver.Reachable(id)) continue;
      TSiteFacts& site = SiteOf(step);
      site.Undefined |= (undefined[id] & bit) != 0;
      site.Defined |= (defined[id] & bit) != 0;
      site.Read |= (read[id] & bit) != 0;
      site.Overwritten |= (overwritten[id] & bit) != 0;
      site.Ends |= (ends[id] & bit) != 0;
    }
  }

  // The name in Inc(x) is the site of both a read and a store.
  TSiteFacts& SiteOf(const TStep& step) {
    const auto [entry, isNew] =
        (step.Kind == skRead ? FReadSites : FStoreSites).try_emplace(step.Site, FSites.size());
    return isNew ? FSites.emplace_back(TSiteFacts{step}) : FSites[entry->second];
  }

  void Report(const TSiteFacts& site, TKivSonarFlowFindingKind kind) {
    // One finding for a line is enough, however often it names the variable.
    const TNode& element = *site.Step.Site;
    const uint64_t key =
        uint64_t{site.Step.Subject} << 35 | uint64_t{kind} << 32 | static_cast<uint32_t>(element.Line);
    if (FReported.insert(key).second) FFlow.push_back({&element, element.Name, kind});
  }

  void JudgeRead(const TSiteFacts& site) {
    const TVariable& variable = FGraph.Variables[site.Step.Subject];
    if (!site.Undefined || (site.Defined && (variable.IsLock || variable.IsGlobal))) return;
    if (variable.IsLock) {
      FConcurrency.push_back({site.Step.Site, site.Step.Site->Name, {}, cfUninitializedLock});
    } else {
      Report(site, site.Defined ? ffUninitializedStrict : ffUninitialized);
    }
  }

  void JudgeStore(const TSiteFacts& site) {
    const TVariable& variable = FGraph.Variables[site.Step.Subject];
    if (site.Read || variable.IsGlobal || variable.IsLock) return;
    const bool isResult = variable.Declaration->Kind == nkResult;
    if (site.Step.Kind == skSelfStore && !isResult) {
      Report(site, ffSelfAssigned);
    } else if (site.Overwritten && !site.Ends) {
      Report(site, isResult ? ffResultOverwritten : ffDeadStore);
    }
  }

  // For each step, a lock that every path to it holds, taking the steps up to `lastKind` as locking.
  std::vector<const std::string_view*> HeldLocks(TStepKind lastKind) const {
    std::vector<const std::string_view*> held(FGraph.Steps.size());
    for (size_t first = 0; first < FGraph.Locks.size(); first += 64) {
      const TBatch batch(first, FGraph.Locks.size());
      const auto free = FSolver.Forward([&](const TStep& step) {
        return TEffect{step.Kind == skEntry ? batch.All() : batch.If(step, skUnlock, skUnlock),
                       batch.If(step, skLock, lastKind)};
      });
      for (TStepId id = 0; id < free.size(); ++id) {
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
  std::vector<TSiteFacts> FSites;
  std::unordered_map<const TNode*, size_t> FReadSites;
  std::unordered_map<const TNode*, size_t> FStoreSites;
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
    if (const std::optional<TStepGraph> graph = BuildStepGraph(routine, *body))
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
