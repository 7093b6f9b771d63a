#include "dataflow/idioms.h"

#include <kiv/core/stringmap.h>

#include "resolver/typeinfo.h"
#include "words.h"

namespace kivsonar {
namespace {

struct TLockVerb {
  TStepKind Kind;
  bool TakesLock;  // As its first argument; otherwise it is a method of the lock.
};

const TLockVerb* FindLockVerb(std::string_view name) {
  static const auto verbs = [] {
    kiv::TTextMap<TLockVerb> table;
    const auto add = [&](std::string_view words, TLockVerb verb) {
      for (const std::string_view word : kiv::Split(words, ' ')) table.emplace(word, verb);
    };
    add("EnterCriticalSection", {skLock, true});
    add("TryEnterCriticalSection", {skMayLock, true});
    add("LeaveCriticalSection", {skUnlock, true});
    add("DoneCriticalSection DeleteCriticalSection", {skPass, true});
    add("Enter Acquire", {skLock, false});
    add("TryEnter TryAcquire Lock TryLock LockList BeginWrite", {skMayLock, false});
    add("Leave Release Exit Unlock UnlockList EndWrite", {skUnlock, false});
    return table;
  }();
  return kiv::FindValue(verbs, name);
}

const TNode* FirstArgument(const TNode& callee) {
  return callee.Role == rOperand && callee.Parent->Is(nkCall, tkOpenParen) ? callee.Parent->Child(rArgument)
                                                                           : nullptr;
}

bool IsNamedLikeFailure(std::string_view name) {
  return kiv::StartsWithText(name, "Raise") || kiv::EndsWithText(name, "Error") ||
         kiv::EndsWithText(name, "ErrorFmt") || IsOneOf(name, "Abort Fail");
}

bool IsConstantName(const TNode& name) {
  const TNode* target = name.Target;
  return target && (target->Kind == nkConstant || target->Kind == nkEnumValue || target->Kind == nkTypeDecl);
}

}  // namespace

std::optional<TLockCall> AsLockCall(const TNode& name) {
  const bool mayBeRoutine = !name.Target || name.Target->Kind == nkRoutine || name.Target->Kind == nkOpaque;
  const TLockVerb* verb = mayBeRoutine ? FindLockVerb(name.Name) : nullptr;
  if (!verb) return std::nullopt;

  const TNode* qualifier = IsMemberName(name) ? name.Parent->FirstChild : nullptr;
  const TNode* qualifierName = qualifier ? FinalName(*qualifier) : nullptr;
  if (verb->TakesLock || (qualifierName && kiv::SameText(qualifierName->Name, "TMonitor"))) {
    const TNode* lock = FirstArgument(qualifier ? *name.Parent : name);
    return lock ? std::optional(TLockCall{verb->Kind, lock}) : std::nullopt;
  }
  if (kiv::SameText(name.Name, "Exit")) return std::nullopt;

  // Of a method of some other known class it is only a guess that it locks.
  const TNode* owner = name.Target ? OwnerOf(*name.Target) : nullptr;
  const bool isSure = qualifier && (!owner || DescendsFrom(owner, "TCriticalSection"));
  return TLockCall{verb->Kind == skLock && !isSure ? skMayLock : verb->Kind, qualifier};
}

bool IsSynchronize(const TNode& name) {
  return kiv::SameText(name.Name, "Synchronize") &&
         (!name.Target || DescendsFrom(OwnerOf(*name.Target), "TThread"));
}

bool SeldomReturns(const TNode& name) {
  const TNode* routine = name.Target;
  if (!routine || routine->Kind == nkOpaque) return IsNamedLikeFailure(name.Name);
  if (routine->Kind != nkRoutine) return false;
  if (routine->Has(nfNoReturn)) return true;

  // Whether the body of another unit's routine is known depends on the order of the files, so it is not used.
  if (&RootOf(*routine) != &RootOf(name)) return IsNamedLikeFailure(name.Name);
  return routine->Target && routine->Target->Has(nfNoReturn);
}

std::string LockIdentity(const TNode* lock) {
  std::string identity;
  if (!lock) return identity;
  Walk(*lock, [&](const TNode& node) {
    if (!node.Name.empty() && !kiv::SameText(node.Name, "Self")) identity.append(node.Name).append(" ");
    return true;
  });
  return identity;
}

bool IsCriticalSection(const TNode& variable) {
  const TNode* type = variable.Target ? FinalName(*variable.Target) : nullptr;
  if (!type || !IsOneOf(type->Name, "TRTLCriticalSection TCriticalSection")) return false;
  // A record of that name with methods may well need no initialisation.
  const TNode* definition = TypeOfValue(variable);
  return !definition || definition->Token == tkClass || kiv::SameText(type->Name, "TRTLCriticalSection");
}

bool IsThreadBody(const TNode& routine) {
  return routine.Kind == nkRoutine && routine.Target &&
         kiv::SameText(LastNamePart(routine.Name), "Execute") &&
         DescendsFrom(OwnerOf(*routine.Target), "TThread");
}

bool IsShared(const TNode& declaration) {
  return declaration.Kind == nkVariable && !declaration.Has(nfThreadVar) &&
         !declaration.Parent->Parent->Parent;
}

bool MayRaise(const TNode& node) {
  if (node.Kind == nkIdentifier) return !IsConstantName(node) && !(node.Target && node.Target->IsVariable());
  return node.Kind == nkCall || node.Kind == nkInherited || node.Token == tkDot || node.Token == tkCaret ||
         node.Token == tkDiv || node.Token == tkMod || node.Token == tkSlash || node.Token == tkAs;
}

// Low and High of a type, or of a variable of an ordinal type or an array with bounds. That of a dynamic or
// open array, or of a string, depends on what it holds.
bool HasFixedExtent(const TNode& call) {
  const TNode* argument = call.Child(rArgument);
  const TNode* name = argument ? FinalName(*argument) : nullptr;
  if (!name || !name->Target) return false;
  if (IsConstantName(*name)) return true;
  const TNode* type = name->Target->IsVariable() ? TypeOfValue(*name->Target) : nullptr;
  if (!type) return false;
  return type->Kind == nkScalarType || type->Kind == nkEnumType || type->Kind == nkSubrangeType ||
         (type->Kind == nkArrayType && type->Child(rIndex));
}

bool HasFixedBounds(const TNode& loop) {
  bool fixed = true;
  for (const TNode& bound : loop.Children(rValue)) {
    Walk(bound, [&](const TNode& node) {
      if (node.Kind == nkCall && IsSystemName(*node.FirstChild, "Low High")) {
        fixed = fixed && HasFixedExtent(node);
        return false;
      }
      if (node.Kind == nkIdentifier && !IsConstantName(node)) fixed = false;
      return fixed;
    });
  }
  return fixed;
}

namespace {

// The position of an enumeration's value among its own; -1 for anything else.
int EnumPosition(const TNode* label) {
  const TNode* name = label ? FinalName(*label) : nullptr;
  if (!name || !name->Target || name->Target->Kind != nkEnumValue) return -1;
  int position = 0;
  for (const TNode& value : name->Target->Parent->Children()) {
    if (&value == name->Target) return position;
    ++position;
  }
  return -1;
}

}  // namespace

// A range of numbers or characters counts as one label: only the selector's type can show that they cover it.
bool MayBeExhaustive(const TNode& statement) {
  size_t named = 0;
  size_t needed = 0;
  for (const TNode& branch : statement.Children(rItem)) {
    for (const TNode& label : branch.Children(rValue)) {
      const bool isRange = label.Is(nkBinary, tkDotDot);
      const TNode* ends[] = {isRange ? label.Child(rOperand) : &label,
                             isRange ? label.Child(rValue) : nullptr};
      for (const TNode* end : ends) {
        const TNode* name = end ? FinalName(*end) : nullptr;
        if (name && (!name->Target || IsSystemName(*name, "True False"))) return true;
      }
      const int first = EnumPosition(ends[0]);
      if (first >= 0 && needed == 0) needed = FinalName(*ends[0])->Target->Parent->Children().Count();
      const int last = isRange ? EnumPosition(ends[1]) : first;
      named += first >= 0 && last >= first ? static_cast<size_t>(last - first + 1) : 1;
    }
  }
  if (needed > 0) return named >= needed;

  // Numbers can cover a subrange, or whatever an expression such as "x mod 3" can be.
  const TNode* selector = FinalName(*statement.FirstChild);
  const TNode* type = selector && selector->Target && selector->Target->IsVariable()
                          ? TypeOfValue(*selector->Target)
                          : nullptr;
  return !type || type->Kind != nkScalarType;
}

}  // namespace kivsonar
