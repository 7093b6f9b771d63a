// What can be said about the variables and locks of a resolved module by following the paths of its routines.
//
// Followed are the ordinal, float and pointer variables of a routine: its locals, value parameters and
// result. Left out are those whose address is taken, that are absolute, that an inner routine names, or whose
// routine holds assembler. The globals of a program are followed in its main block, where a call that may run
// a routine which names one may change it. A var argument, or any argument of an unknown routine, may be read
// and may be written.

#pragma once

#include <optional>

#include <kivsonar/resolver.h>

namespace kivsonar {

enum TKivSonarFlowFindingKind : uint8_t {
  ffDeadStore,            // Every path overwrites it before reading. Being unread at the end is not enough.
  ffUninitializedStrict,  // A read of what some paths define and others do not.
  ffSelfAssigned,         // x := f(x) or Inc(x), which is never read.
  ffResultOverwritten,    // As ffDeadStore, for a result and the paths that return.
  ffUninitialized,        // A read that no definition reaches, also of a program's global.
};

struct TKivSonarFlowFinding {
  const TNode* Element;
  std::string_view Name;
  TKivSonarFlowFindingKind Kind;
};

enum TKivSonarConcurrencyFindingKind : uint8_t {
  cfSharedWrite,        // A thread's Execute writes the unit-level variable Name with no lock certainly held.
  cfCallbackUnderLock,  // Detail, which is Synchronize, is called with the lock Name held.
  cfUninitializedLock,  // The local critical section Name is used before anything initialises it.
};

struct TKivSonarConcurrencyFinding {
  const TNode* Element;
  std::string_view Name;
  std::string_view Detail;
  TKivSonarConcurrencyFindingKind Kind;
};

// Each routine is analysed once, on first demand. The queries fail if the module is not resolved; findings
// are in the order of their lines.
class TKivSonarDataFlow {
 public:
  explicit TKivSonarDataFlow(const TKivSonarResolver& resolver) : FModule(resolver.GetResolvedModule()) {}

  // The findings of kind ffUninitialized, and those of the other kinds.
  bool TryUninitializedUses(TNodeList& elements, TKivSonarStringArray& names);
  bool TryFlowFindings(std::vector<TKivSonarFlowFinding>& findings);

  bool TryConcurrencyFindings(std::vector<TKivSonarConcurrencyFinding>& findings);

 private:
  bool EnsureAnalyzed();

  const TNode* FModule;
  bool FAnalyzed = false;
  std::vector<TKivSonarFlowFinding> FFlow;
  std::vector<TKivSonarConcurrencyFinding> FConcurrency;
};

}  // namespace kivsonar
