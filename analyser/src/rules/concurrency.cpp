/*
 * Holds five rules about threads and registers them. Three share TConcurrencyVerdictRule, which
 * turns the data flow's findings of one kind into issues. VclAccessOffMainThread works on the tree
 * instead: it picks out the Execute methods of thread classes by written names and looks for
 * curated member names in their statements. ThreadvarInitialization sums up what all routine
 * bodies read and write, and reports nothing if one of them cannot be analysed.
 */
#include <kivsonar/rules/concurrency.h>

#include <algorithm>
#include <unordered_set>

#include <kivsonar/limits.h>
#include <kivsonar/rules/consts.h>

#include "resolver/typeinfo.h"
#include "words.h"

namespace kivsonar {
namespace {

TRuleMetadata Bug(std::string_view id, std::string_view description, TRuleLevel level = rlResolver,
                  TKivSonarTier tier = tiLikely) {
  // One level serves as both Level and Input. WithDescription returns a reference to the temporary
  // that Make creates, so the result has to be returned by value: the copy is made before the
  // temporary is gone.
  return TRuleMetadata::Make(id, level, level, sevMajor, itBug, tier).WithDescription(description);
}

// The classes and objects that are not nested in another type, by name; null for a name that several have.
using TClassTable = kiv::TTextMap<const TNode*>;

TClassTable ClassesOf(const TNode& module) {
  TClassTable classes;
  for (const TNode* type : EnumerateTypes(module)) {
    const bool isClass =
        (type->Is(nkStructType, tkClass) || type->Is(nkStructType, tkObject)) && !type->Has(nfHelper);
    if (!isClass || OwnerOf(*type->Parent)) continue;
    // emplace keeps the entry that is there, so the second class of a name sets it to null and a
    // third leaves it null. A lookup then ends without an answer instead of picking one of them.
    if (const auto [entry, isNew] = classes.emplace(type->Name, type); !isNew) entry->second = nullptr;
  }
  return classes;
}

const TNode* FindClassNamed(const TClassTable& classes, std::string_view name) {
  // A missing name and an ambiguous one both give null, which ends the search in IsThreadRoutine.
  const TNode* const* type = kiv::FindValue(classes, name);
  return type ? *type : nullptr;
}

bool IsThreadRoutine(const TClassTable& classes, const TNode& routine) {
  if (!kiv::SameText(LastNamePart(routine.Name), "Execute")) return false;
  // For "TWorker.Execute" with TWorker = class(TBase) and TBase = class(TThread), the first step
  // moves on to TBase and the second finds TThread as the written ancestor. TThread itself need
  // not be declared in the module, but TBase must be: a class in between that is not in the table
  // ends the chain with false.
  const TNode* type = FindClassNamed(classes, QualifierPart(routine.Name));
  for (int step = 0; type && step < MaxTypeChain; ++step) {
    const TNode* ancestor = type->Child(rAncestor);
    const std::string_view ancestorName = ancestor ? FinalName(*ancestor)->Name : "";
    if (kiv::SameText(type->Name, "TThread") || kiv::SameText(ancestorName, "TThread")) return true;
    type = FindClassNamed(classes, ancestorName);
  }
  return false;
}

bool IsMemberQualifier(const TNode& node) { return node.Role == rOperand && node.Parent->IsMemberAccess(); }

// The member that a node accesses, if it is one of the curated ones.
std::string_view CuratedName(const TNode& access) {
  if (!access.IsMemberAccess()) return {};
  const std::string_view name = access.Child(rValue)->Name;
  const bool isCurated = std::ranges::any_of(
      CUIMEMBERNAMES, [&](std::string_view member) { return kiv::SameText(member, name); });
  return isCurated ? name : std::string_view();
}

// Whether a member is known to be no control's: one of a record, or of a class or object whose ancestors are
// known up to one without ancestor or to TThread. Controls, fonts and string lists all descend from
// TPersistent, so a class that reaches it may be one. Where resolution is not there or stops, it may be a
// control's too.
bool IsKnownNonControlMember(const TNode& access) {
  const TNode* declaration = access.Child(rValue)->Target;
  TNode* type = declaration ? OwnerOf(*declaration) : nullptr;
  for (int step = 0; type && step < MaxTypeChain; ++step) {
    if (type->Is(nkStructType, tkRecord)) return true;
    if (!type->Is(nkStructType, tkClass) && !type->Is(nkStructType, tkObject)) return false;
    TNode* ancestor = type->Child(rAncestor);
    const TNode* ancestorName = ancestor ? FinalName(*ancestor) : nullptr;
    const auto isNamed = [&](std::string_view name) {
      return kiv::SameText(type->Name, name) || (ancestorName && kiv::SameText(ancestorName->Name, name));
    };
    // Has to come before the next test, which would otherwise accept a TPersistent declared
    // without an ancestor as no control.
    if (isNamed("TPersistent")) return false;
    // A class written without an ancestor ends the chain as known. One whose ancestor is written
    // but cannot be resolved makes Definition return null, and the result is false.
    if (isNamed("TThread") || ancestor == nullptr) return true;
    type = Definition(ancestor);
  }
  return false;
}

// In "Font.Color" only the colour counts.
std::string_view UIMemberOf(const TNode& node) {
  // "Label1.Font.Color" holds two nested member accesses. The inner one, "Label1.Font", is dropped
  // because the outer one is judged on its own, which avoids two issues for one access.
  if (IsMemberQualifier(node) && !CuratedName(*node.Parent).empty()) return {};
  const std::string_view name = CuratedName(node);
  return name.empty() || IsKnownNonControlMember(node) ? std::string_view() : name;
}

// The expressions that a statement evaluates on its way, parents first. Sets and what is raised are left out.
TNodeList StmtExpressions(const TNode& statement) {
  constexpr TNodeKind Evaluating[] = {nkAssignment, nkCallStatement, nkIf,   nkWhile,
                                      nkRepeat,     nkFor,           nkCase, nkWith};
  TNodeList expressions;
  if (std::ranges::find(Evaluating, statement.Kind) == std::end(Evaluating)) return expressions;
  for (const TNode& part : statement.Children()) {
    Walk(part, [&](const TNode& node) {
      expressions.push_back(&node);
      // The walk goes down only through operators and calls. A statement nested in this one, such
      // as the branch of an `if`, is therefore listed but not entered; its expressions are
      // collected when it is passed in itself.
      return node.Kind == nkBinary || node.Kind == nkUnary || node.Kind == nkCall;
    });
  }
  return expressions;
}

TNodeList ThreadvarCandidates(const TNode& module) {
  TNodeList candidates;
  for (const auto& [element, kind] : EnumerateValueDecls(module)) {
    // Only variables that nothing outside the module can set by name qualify: one in the interface
    // could be assigned by another unit. An external or absolute variable shares storage that is
    // declared elsewhere, and one with a value is initialised already.
    if (kind == vkVariable && element->Has(nfThreadVar) && element->Parent->Role == rImplementation &&
        !element->Has(nfExternal) && !element->Has(nfAbsolute) && !element->Child(rValue)) {
      candidates.push_back(element);
    }
  }
  return candidates;
}

// Whether a variable may be changed through a reference that only reads it.
bool MayChangeThrough(const TNode& reference, const TNode& statement) {
  const TNode& parent = *reference.Parent;
  // A `with` opens the variable's members to the statements in it, an address may be written
  // through later, and a method called on the variable may change it. The operand of a call node
  // is what is called or indexed, not an argument.
  return statement.Kind == nkWith || parent.Is(nkUnary, tkAt) || IsMemberQualifier(reference) ||
         (parent.Kind == nkCall && reference.Role == rOperand);
}

// The variables that the routines of a module read and write.
struct TAccessSummary {
  std::unordered_set<const TNode*> Read;
  std::unordered_set<const TNode*> Written;

  // Fails if the body cannot be seen through.
  bool Add(const TKivSonarResolver& resolver, const TNode& body) {
    // Assembler code can write to variables without leaving a trace in the tree. After a failure
    // the sets may be partly filled, so they must not be used.
    if (body.Kind == nkAsm) return false;
    TNodeList references, reads, writes;
    for (const TNode* statement : CollectStatements(body)) {
      if (!resolver.TryStatementAccess(*statement, references, reads, writes)) return false;
      Read.insert(reads.begin(), reads.end());
      Written.insert(writes.begin(), writes.end());
      for (size_t i = 0; i < reads.size(); ++i) {
        // Relies on the two lists running in parallel: references[i] is the node through which
        // reads[i] is read. Counting a possible change as a write can hide an issue but does not
        // cause a wrong one.
        if (MayChangeThrough(*references[i], *statement)) Written.insert(reads[i]);
      }
    }
    return true;
  }
};

}  // namespace

void TConcurrencyVerdictRule::Apply(const TRuleContext& context, TKivSonarIssueCollector& collector) const {
  std::vector<TKivSonarConcurrencyFinding> findings;
  // DataFlow is not tested for null, because these rules ask for rlResolver and run only on a
  // resolved file.
  if (!context.DataFlow->TryConcurrencyFindings(findings)) return;
  for (const auto& [element, name, detail, kind] : findings) {
    if (kind != FKind) continue;
    if (kind == cfCallbackUnderLock) {
      // Here the detail is what gets located and named first, and the finding's name follows as
      // the second argument; the other kinds have the name alone.
      EmitNamed(context, collector, *element, detail, {std::string(name)});
    } else {
      EmitNamed(context, collector, *element, name);
    }
  }
}

TRuleGlobalWrittenFromThreadRoutine::TRuleGlobalWrittenFromThreadRoutine()
    : TConcurrencyVerdictRule(
          Bug("GlobalWrittenFromThreadRoutine",
              "Flags a write to a unit-level variable in a thread routine that no critical section covers."),
          cfSharedWrite) {}

TRuleSynchronizeWithLockHeld::TRuleSynchronizeWithLockHeld()
    : TConcurrencyVerdictRule(
          Bug("SynchronizeWithLockHeld",
              "Flags a main-thread callback dispatched while a critical section is held."),
          cfCallbackUnderLock) {}

TRuleCriticalSectionNotInitialized::TRuleCriticalSectionNotInitialized()
    : TConcurrencyVerdictRule(
          Bug("CriticalSectionNotInitialized",
              "Flags a critical-section call on a routine local that no InitCriticalSection precedes."),
          cfUninitializedLock) {}

// Needs only rlTree, so it also runs on files that do not resolve. A member without a known
// declaration is still reported there, which fits the tier tiHeuristic.
TRuleVclAccessOffMainThread::TRuleVclAccessOffMainThread()
    : TRuleBase(Bug("VclAccessOffMainThread",
                    "Flags a UI-control member accessed directly in the Execute body of a class reaching "
                    "TThread by written ancestor name; the member names are a curated list.",
                    rlTree, tiHeuristic)) {}

void TRuleVclAccessOffMainThread::Apply(const TRuleContext& context,
                                        TKivSonarIssueCollector& collector) const {
  const TClassTable classes = ClassesOf(*context.Module);
  for (const auto& [routine, body] : EnumerateRoutines(*context.Module)) {
    if (!IsThreadRoutine(classes, *routine)) continue;
    for (const TNode* statement : CollectStatements(*body)) {
      for (const TNode* expression : StmtExpressions(*statement)) {
        const std::string_view member = UIMemberOf(*expression);
        // The message gets the member first and then the routine's name as written, with its
        // class.
        if (!member.empty()) EmitNamed(context, collector, *expression, member, {std::string(routine->Name)});
      }
    }
  }
}

TRuleThreadvarInitialization::TRuleThreadvarInitialization()
    : TRuleBase(Bug("ThreadvarInitialization",
                    "Flags an implementation-section threadvar that a routine body reads and that no routine "
                    "body assigns.")) {}

void TRuleThreadvarInitialization::Apply(const TRuleContext& context,
                                         TKivSonarIssueCollector& collector) const {
  const TNode& module = *context.Resolver->GetResolvedModule();
  const TNodeList candidates = ThreadvarCandidates(module);
  // Saves going through every routine body in a module that has no such variable.
  if (candidates.empty()) return;

  TAccessSummary routines;
  for (const TRoutineBody& routine : EnumerateRoutines(module)) {
    // One body that cannot be analysed ends the rule without an issue, since it might be the one
    // that assigns the variable.
    if (!routines.Add(*context.Resolver, *routine.Body)) return;
  }
  for (const TNode& part : module.Children()) {
    // The module's own body only has to be analysable; the temporary summary drops what it writes.
    // An assignment there reaches only the copy of the thread that runs it, so a threadvar set
    // nowhere else is still reported.
    if (part.Kind == nkBody && !TAccessSummary().Add(*context.Resolver, part)) return;
  }
  for (const TNode* variable : candidates) {
    if (routines.Read.contains(variable) && !routines.Written.contains(variable))
      EmitNamed(context, collector, *variable, variable->Name);
  }
}

bool RegisterConcurrencyRules() {
  // The static runs the lambda on the first call only. Registering the same rules again would make
  // TRuleRegistry::Add throw.
  static const bool registered = [] {
    RegisterRule(std::make_unique<TRuleGlobalWrittenFromThreadRoutine>(), SGlobalWrittenFromThreadRoutine);
    RegisterRule(std::make_unique<TRuleSynchronizeWithLockHeld>(), SSynchronizeWithLockHeld);
    RegisterRule(std::make_unique<TRuleCriticalSectionNotInitialized>(), SCriticalSectionNotInitialized);
    RegisterRule(std::make_unique<TRuleVclAccessOffMainThread>(), SVclAccessOffMainThread);
    RegisterRule(std::make_unique<TRuleThreadvarInitialization>(), SThreadvarInitialization);
    return true;
  }();
  return registered;
}

}  // namespace kivsonar
