/*
 * Turns the expressions of a statement into steps appended to a path, and numbers the variables
 * and locks that those steps name. Evaluate drives the rest: it links the way out for an
 * exception, writes lock and synchronize calls, then what a routine or an argument may write, then
 * the reads, and last the stores. A variable is described when it first reaches Followed, and its
 * index in the graph is the subject of its steps. A count of evaluations tells whether a statement
 * also reads what it writes.
 */
#include "dataflow/stepwriter.h"

#include <algorithm>
#include <utility>

#include "dataflow/idioms.h"
#include "resolver/typeinfo.h"

namespace kivsonar {
namespace {

// The name that a statement assigns to, behind any casts.
const TNode* TargetOf(const TNode& statement) {
  if (statement.Kind != nkAssignment && statement.Kind != nkFor) return nullptr;
  const TNode* target = statement.FirstChild;
  while (target->Is(nkCall, tkOpenParen) && target->Has(nfInPlace)) target = target->Child(rArgument);
  return FinalName(*target);
}

// A loop over an array or a set calls nothing; one over anything else may call an enumerator.
bool MayCallEnumerator(const TNode& loop) {
  if (loop.Target) return true;
  const TNode* name = FinalName(*loop.Child(rValue));
  const TNode* collection = name && name->Target && name->Target->IsVariable() ? name->Target : nullptr;
  const TNode* type = collection ? TypeOfValue(*collection) : nullptr;
  // An unknown type counts as one that may call.
  return !type || (type->Kind != nkArrayType && !type->Is(nkContainerType, tkSet));
}

// Whether evaluating a statement of a module's main block may run a routine of the program: one that it
// names, one behind a property or a procedural variable, or an enumerator.
bool MayRunRoutines(const TNode& statement, const TNodeList& nodes) {
  if (statement.Is(nkFor, tkIn) && MayCallEnumerator(statement)) return true;
  return std::ranges::any_of(nodes, [](const TNode* name) {
    if (name->Kind != nkIdentifier) return name->Kind == nkCall && name->Target;  // A default property.
    const TNode* target = name->Target;
    // A name that resolves to nothing is assumed to run a routine.
    if (!target || target->Kind == nkProperty) return true;
    if (target->Kind == nkRoutine) return OwnerOf(*target) || !kiv::SameText(RootOf(*target).Name, "System");
    const TNode* type = target->IsVariable() ? TypeOfValue(*target) : nullptr;
    const bool isCalled = name->Role == rOperand && name->Parent->Is(nkCall, tkOpenParen);
    return type ? type->Kind == nkRoutineType : isCalled || name->Parent->Kind == nkCallStatement;
  });
}

}  // namespace

TStepWriter::TStepWriter(const TNode* routine)
    : FRoutine(routine), FInThread(routine && IsThreadBody(*routine)) {
  // The entry must be the first step made, as Current starts at 0 and the solver takes step 0 for
  // the entry.
  NewStep({skEntry});
}

TStepId TStepWriter::NewStep(TStep step) {
  Graph.Steps.push_back(step);
  FEntered.push_back(false);
  return static_cast<TStepId>(Graph.Steps.size() - 1);
}

void TStepWriter::Link(TStepId from, TStepId to, bool doubtful) {
  // A caller may pass a target that leads nowhere, and the edge is then left out. FEntered records
  // that an edge exists, not that its source can be reached.
  if (to == NoStep) return;
  Graph.Edges.push_back({from, to, doubtful});
  FEntered[to] = true;
}

void TStepWriter::Append(TStep step, bool doubtful) {
  const TStepId previous = std::exchange(Current, NewStep(step));
  Link(previous, Current, doubtful);
}

std::optional<TVariable> TStepWriter::Describe(const TNode& variable) const {
  if (variable.Flags & (nfEscapes | nfAbsolute | nfExternal | nfThreadVar | nfOut)) return std::nullopt;
  if (variable.Token != tkNone || OwnerOf(variable) || EnclosingRoutine(variable) != FRoutine)
    return std::nullopt;
  const bool isInline = variable.Parent->IsStatement();
  if (!FRoutine && !isInline && variable.Parent->Role != rLocals) return std::nullopt;

  // A string starts empty, and storing one runs no code that a store could be needed for.
  const bool isString = HasStringType(variable);
  // An inline variable with a value does not start defined for that reason, since AddVariables
  // writes a store for it.
  const TVariable description{
      .Declaration = &variable,
      .StartsDefined = isString || variable.Kind == nkParameter || (!isInline && variable.Child(rValue)),
      .IsGlobal = !FRoutine && !isInline,
      .CallsMayWrite = variable.Has(nfNamedByRoutines),
      .IsLock = FRoutine && variable.Kind == nkVariable && IsCriticalSection(variable)};
  return description.IsLock || isString || IsSimpleType(TypeOfValue(variable)) ? std::optional(description)
                                                                               : std::nullopt;
}

// The result points into Graph.Variables, which may move when another variable is added, so it
// must be used before the next call. A variable that Describe turns down is remembered as NoStep
// and not examined again.
const TVariable* TStepWriter::Followed(const TNode* variable) {
  if (!variable || !variable->IsVariable()) return nullptr;
  const auto [entry, isNew] = FSubjects.try_emplace(variable, NoStep);
  if (const std::optional<TVariable> description = isNew ? Describe(*variable) : std::nullopt) {
    entry->second = static_cast<uint32_t>(Graph.Variables.size());
    Graph.Variables.push_back(*description);
    FLastRead.push_back(0);
  }
  return entry->second == NoStep ? nullptr : &Graph.Variables[entry->second];
}

void TStepWriter::Touch(TStepKind kind, const TNode* variable, const TNode& site) {
  if (const TVariable* followed = Followed(variable)) {
    Append({kind, static_cast<uint32_t>(followed - Graph.Variables.data()), &site});
  }
}

// An exception leaves with the state from before the statement. The order in which operands are evaluated is
// open, so whatever a call may write counts as written before anything is read.
void TStepWriter::Evaluate(const TNode& statement) {
  TNodeList names = OwnNodes(statement);
  Link(Current, Fault, std::ranges::none_of(names, [](const TNode* node) { return MayRaise(*node); }));
  const bool conditional = std::ranges::any_of(
      names, [](const TNode* node) { return node->Token == tkAnd || node->Token == tkOr; });
  // This needs the call nodes, which the next line removes.
  const bool runsRoutines = !FRoutine && MayRunRoutines(statement, names);
  std::erase_if(names, [](const TNode* node) { return node->Kind != nkIdentifier; });

  ++FEvaluations;
  TNodeList reads;
  for (const TNode* name : names) {
    AppendCall(*name);
    const TVariable* variable = Followed(name->Target);
    if (!variable || variable->IsLock || (name->Access != acRead && name->Access != acUpdate)) continue;
    // The whole list is marked before any argument write or store is appended, because IsUsedHere
    // must also know of reads that stand later in the statement. Counting from 1 keeps the initial
    // 0 from matching.
    FLastRead[variable - Graph.Variables.data()] = FEvaluations;
    reads.push_back(name);
  }

  const TNode* target = TargetOf(statement);
  if (runsRoutines) {
    Append({skCall});
    Link(Current, Fault, true);  // A routine may store and then raise.
  }
  AppendArgumentWrites(names, target, conditional);
  for (const TNode* name : reads) Touch(skRead, name->Target, *name);
  for (const TNode* name : names) {
    // `X := X + 1` reads X in this evaluation, so its store becomes a skSelfStore. A for loop is
    // left out, as AddFor writes the steps of its variable.
    if (name->Access == acUpdate || (name == target && name->Access == acWrite && statement.Kind != nkFor)) {
      AppendStore(*name, IsUsedHere(*name));
    }
    const bool writes = name->Access == acWrite || name->Access == acUpdate || name->Access == acWritePart;
    if (FInThread && writes && name->Target && IsShared(*name->Target) && !name->Has(nfUncertain)) {
      Append({skSharedWrite, 0, name});
    }
  }
}

bool TStepWriter::IsUsedHere(const TNode& name) const {
  const uint32_t* subject = kiv::FindValue(FSubjects, name.Target);
  return subject && *subject != NoStep && FLastRead[*subject] == FEvaluations;
}

// Possible writes come first and sure ones second. If X is passed both by value and as an out
// argument, it gets skMayReadAndWrite, then skOverwrite, and only then its skRead. With `and` or
// `or` in the statement an operand may be skipped, so the sure write is left out and just the
// possible one stays.
void TStepWriter::AppendArgumentWrites(const TNodeList& names, const TNode* target, bool conditional) {
  const TStepId before = Current;
  for (const TNode* name : names) {
    const TVariable* variable = Followed(name->Target);
    if (!variable) continue;
    const bool isOut = name->Access == acWrite && name != target;
    const bool mayWrite = name->Access == acUnknown || name->Access == acWritePart ||
                          (variable->IsLock && name->Access != acNone);
    if (mayWrite || (isOut && (conditional || IsUsedHere(*name))))
      Touch(skMayReadAndWrite, name->Target, *name);
  }
  for (const TNode* name : names) {
    if (name->Access == acWrite && name != target && !conditional) Touch(skOverwrite, name->Target, *name);
  }
  // A callee may write an argument and then raise, so the exception can also leave with the new
  // values; the edge at the start of Evaluate carries the old ones.
  if (Current != before) Link(Current, Fault, true);
}

void TStepWriter::AppendStore(const TNode& name, bool readsItself) {
  const TVariable* variable = Followed(name.Target);
  if (variable && !variable->IsLock) Touch(readsItself ? skSelfStore : skStore, name.Target, name);
}

void TStepWriter::AppendCall(const TNode& name) {
  if (IsSynchronize(name)) return Append({skSynchronize, 0, &name});
  const std::optional<TLockCall> call = AsLockCall(name);
  if (!call) return;

  const TNode* lockName = call->Lock ? FinalName(*call->Lock) : nullptr;
  const TVariable* local = lockName ? Followed(lockName->Target) : nullptr;
  // The read precedes the lock step, so a lock operation on a variable not yet written appears as
  // a read of it.
  if (local && local->IsLock) Touch(skRead, lockName->Target, *lockName);

  // Locks of equal identity share one subject. A new one takes the current size of Graph.Locks, so
  // its name must be pushed at once for index and entry to agree.
  const auto [lock, isNew] = FLocks.try_emplace(LockIdentity(call->Lock), Graph.Locks.size());
  if (isNew) Graph.Locks.push_back(lockName ? lockName->Name : name.Name);
  Append({call->Kind, lock->second, &name});
}

}  // namespace kivsonar
