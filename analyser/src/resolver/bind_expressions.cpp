// Expressions, and what calls do to their arguments.

#include <algorithm>

#include "resolver/binder.h"

namespace kivsonar {
namespace {

// BindExpression's descent rests on the order of the node kinds: each kind between nkUnary and
// nkSpecialization must have its operand as first child, and one placed outside this range ends
// the descent and goes to BindLeaf.
bool HasOperand(const TNode& node) { return node.Kind >= nkUnary && node.Kind <= nkSpecialization; }

// A var parameter, or none at all, leaves open whether the argument is read or written. For the
// rest, the access recorded on the parameter itself counts.
TAccess AccessOf(const TNode* parameter) {
  if (!parameter || parameter->Token == tkVar) return acUnknown;
  return parameter->Has(nfOut) ? acWrite : parameter->Access;
}

// Only the first parameter left over is checked for a default value, as defaults come last in a
// Pascal parameter list. With (A; B = 1), one argument leaves B and is accepted, none leaves A and
// is refused, and three leave one argument over and are refused.
bool Accepts(const TNode& routine, size_t arguments) {
  if (routine.Has(nfVarArgs)) return true;
  TChildren parameter = routine.Children(rParameter);
  for (; arguments > 0 && parameter != nullptr; ++parameter) --arguments;
  return arguments == 0 && (parameter == nullptr || (*parameter).Child(rValue));
}

// One routine's parameters, matched to the arguments of a call one after the other.
class TParameterCursor {
 public:
  explicit TParameterCursor(const TNode& routine) : FRest(routine.Children(rParameter)) {}

  // The last parameter stands for any further ones.
  const TNode* Next() {
    // A routine without parameters gives null here, which AccessOf turns into acUnknown.
    if (FRest == nullptr) return FCurrent;
    FCurrent = FRest.First();
    ++FRest;
    return FCurrent;
  }

 private:
  TChildren FRest;
  const TNode* FCurrent = nullptr;
};

TNode* ResultTypeOf(const TNode& routine) {
  const TNode* result = routine.Child(rResult);
  return result ? TypeOfValue(*result) : nullptr;
}

}  // namespace

// The flag records that a value of a template parameter's type was used for more than copying.
// Other types, and an unknown one, are left alone.
void TBinder::RelyOn(const TMeaning& meaning) {
  if (meaning.Type && meaning.Type->Kind == nkTemplateParam) meaning.Type->Flags |= nfReliedOn;
}

// The expression must be bound first, since the walk follows the Target and nfInPlace that binding
// sets. For R.F := X with a record R, F is written and R gets acWritePart, because its other
// fields keep their values.
void TBinder::Mark(TNode& expression, TAccess access) {
  // An access set earlier, such as the acUnknown that FindInFrame gives a function's own name,
  // survives a read.
  if (access == acRead) return;
  for (TNode* node = &expression;;) {
    if (TNode* name = FinalName(*node)) {
      name->Access = access;
      if (access == acAddress && name->Target && name->Target->IsVariable()) name->Target->Flags |= nfEscapes;
    }
    // Behind a pointer or a class reference the operand itself does not change, so the walk ends
    // there.
    if (!node->Has(nfInPlace)) return;
    const bool isCast = node->Is(nkCall, tkOpenParen);
    // A cast covers its whole argument and passes a write on as it is, whereas a field or element
    // covers just a part. An address stays acAddress all the way down, so the variable holding the
    // part escapes too.
    if (!isCast && (access == acWrite || access == acUpdate)) access = acWritePart;
    node = node->Child(isCast ? rArgument : rOperand);
  }
}

// Chains are deep to the left, so this goes down to the first operand and works its way back up.
TBinder::TMeaning TBinder::BindExpression(TNode& expression, bool typesOnly) {
  TNode* node = &expression;
  while (HasOperand(*node)) node = node->FirstChild;
  TMeaning meaning = BindLeaf(*node, typesOnly);
  while (node != &expression) {
    // For A.B(C)[0] this binds A, then the member, the call and the index. C is not on this path
    // and is bound within BindCall.
    node = node->Parent;
    meaning = BindOperation(*node, meaning, typesOnly);
  }
  return meaning;
}

// Callers for which a plain copy may do, such as BindAssignment and BindArguments, use
// BindExpression instead and decide on RelyOn themselves.
TBinder::TMeaning TBinder::BindValue(TNode& expression) {
  const TMeaning meaning = BindExpression(expression);
  RelyOn(meaning);
  return meaning;
}

TBinder::TMeaning TBinder::BindLeaf(TNode& leaf, bool typesOnly) {
  if (leaf.Kind == nkIdentifier) return BindName(leaf, typesOnly);
  if (leaf.Kind == nkInherited) return BindInherited(leaf);
  if (leaf.Is(nkLiteral, tkNumber)) return {FSymbols.BuiltInType("Integer")};
  if (leaf.Kind == nkAnonymousRoutine) {
    BindSignatureAndBody(leaf);
  } else {
    for (TNode& item : leaf.Children()) BindValue(item);
  }
  // An empty meaning stands for an unknown type, which every operation above must be able to take.
  return {};
}

TBinder::TMeaning TBinder::BindOperation(TNode& operation, const TMeaning& operand, bool typesOnly) {
  if (operation.IsMemberAccess()) return BindMember(operation, operand, typesOnly);
  if (operation.Is(nkCall, tkOpenParen)) return BindCall(operation, operand);
  if (operation.Kind == nkCall) return BindIndex(operation, operand);
  if (operation.Kind == nkSpecialization) {
    BindTypeArguments(operation, typesOnly);
    // The operand's meaning passes through unchanged, so that a call or member access around it
    // still sees the overloads and whether it is a type.
    return operand;
  }
  RelyOn(operand);
  return operation.Kind == nkUnary ? BindUnary(operation, operand) : BindBinary(operation, operand);
}

TBinder::TMeaning TBinder::BindUnary(TNode& operation, const TMeaning& operand) {
  if (operation.Token == tkAt) {
    Mark(*operation.FirstChild, acAddress);
    return {FSymbols.BuiltInType("Pointer")};
  }
  // On other types the operator may be overloaded and return something else, so the result stays
  // unknown.
  if (operation.Token != tkCaret) return {IsSimpleType(operand.Type) ? operand.Type : nullptr};
  const bool isPointer = operand.Type && operand.Type->Kind == nkPointerType;
  return {isPointer ? Definition(operand.Type->FirstChild) : nullptr};
}

TBinder::TMeaning TBinder::BindBinary(TNode& operation, const TMeaning& operand) {
  // The climb in BindExpression covers left operands only, so the right one is bound from here.
  const TMeaning right = BindValue(*operation.Child(rValue));
  if (operation.Token == tkAs) return {right.Type};
  if (PrecedenceRank(operation.Token) == 4) return {FSymbols.BuiltInType("Boolean")};
  return {IsSimpleType(operand.Type) && IsSimpleType(right.Type) ? operand.Type : nullptr};
}

TBinder::TMeaning TBinder::BindIndex(TNode& index, const TMeaning& operand) {
  for (TNode& argument : index.Children(rArgument)) BindValue(argument);
  const TNode* indexed = operand.Found.Declaration;
  // The indexes belong to the property, whose own type is already the operand's type, so there is
  // no array to step through.
  if (indexed && indexed->Kind == nkProperty && indexed->Child(rParameter)) return {operand.Type};

  RelyOn(operand);
  TNode* type = operand.Type;
  if (TNode* property = operand.IsType ? nullptr : FSymbols.DefaultPropertyOf(type)) {
    index.Target = property;
    return {TypeOfValue(*property)};
  }
  // An array with declared bounds holds its elements itself, so writing one changes part of the
  // variable. Elements of a dynamic array or behind a pointer lie elsewhere.
  if (type && type->Kind == nkArrayType && type->Child(rIndex)) index.Flags |= nfInPlace;
  // Each round uses up the indexes of one type, at least one. For A[1, 2, 0] on an array[0..2,
  // 0..3] of array of Integer, the first round takes two and the second one, which leaves Integer.
  // Too few indexes for a type give an unknown result.
  for (size_t left = index.Children(rArgument).Count(); left > 0;) {
    if (!type || (type->Kind != nkArrayType && type->Kind != nkPointerType)) return {};
    const size_t dimensions = std::max<size_t>(type->Children(rIndex).Count(), 1);
    if (dimensions > left) return {};
    left -= dimensions;
    type = Definition(type->Child(rType));
  }
  return {type};
}

TBinder::TMeaning TBinder::BindCall(TNode& call, const TMeaning& callee) {
  for (TNode& format : call.Children(rFormat)) BindValue(format);
  const size_t count = call.Children(rArgument).Count();
  if (callee.IsType && count == 1) {
    RelyOn(callee);
    BindValue(*call.Child(rArgument));
    // A cast denotes its argument, so Mark must be able to pass through to the variable inside.
    call.Flags |= nfInPlace;
    return {callee.Type};
  }

  std::vector<const TNode*> candidates;
  const TNode* declaration = callee.Found.Declaration;
  if (declaration && declaration->Kind == nkRoutine) {
    for (TNode* routine : callee.Found.Overloads) {
      if (routine->Kind != nkRoutine || !Accepts(*routine, count)) continue;
      // The first overload that fits by count becomes the target, even if later ones fit too.
      if (candidates.empty()) callee.Name->Target = routine;
      candidates.push_back(routine);
    }
    // A full list may lack further overloads, so nothing is concluded from those it has.
    if (callee.Found.Overloads.size() == MaxOverloads) candidates.clear();
  } else if (callee.Type && callee.Type->Kind == nkRoutineType && Accepts(*callee.Type, count)) {
    candidates.push_back(callee.Type);
  } else {
    RelyOn(callee);
  }

  // This comes before the early returns because the names in the arguments need binding even when
  // no candidate is known.
  const TMeaning lastArgument = BindArguments(call, callee, candidates);
  // BindMember has already made the callee's type the one on which the constructor was called.
  if (declaration && declaration->Is(nkRoutine, tkConstructor)) return {callee.Type};
  if (candidates.empty()) return {};
  if (callee.Name && IsSystemName(*callee.Name, "Default")) return {lastArgument.Type};
  TNode* type = ResultTypeOf(*candidates.front());
  // Overloads are told apart by argument count alone, so those left must share one result type for
  // it to be known.
  for (const TNode* routine : candidates) {
    if (ResultTypeOf(*routine) != type) return {};
  }
  return {type};
}

// An argument has the access on which all candidates agree. Returns the meaning of the last.
TBinder::TMeaning TBinder::BindArguments(const TNode& call, const TMeaning& callee,
                                         std::span<const TNode* const> candidates) {
  std::vector<TParameterCursor> cursors;
  for (const TNode* routine : candidates) cursors.emplace_back(*routine);

  // In New(P, Init(X)) the second argument starts with a member of the object, so its names are uncertain.
  const bool namesMember = callee.Name && IsSystemName(*callee.Name, "New Dispose");
  // This removes the frame pushed below once the call is done.
  const TFrameGuard guard(*this);

  TMeaning meaning;
  for (TNode& argument : call.Children(rArgument)) {
    meaning = BindExpression(argument);
    if (namesMember && &argument == call.Child(rArgument)) FFrames.push_back({.Kind = fkWith});
    std::optional<TAccess> agreed;
    // Without candidates, nothing shows that the argument is merely copied.
    bool isCopied = !cursors.empty();
    for (TParameterCursor& cursor : cursors) {
      const TNode* parameter = cursor.Next();
      // Once two candidates differ, the result stays acUnknown: an out parameter in one and a var
      // parameter in another give acUnknown, whatever a third one says.
      agreed = !agreed || agreed == AccessOf(parameter) ? AccessOf(parameter) : acUnknown;
      isCopied &= parameter && TypeOfValue(*parameter) == meaning.Type;
    }

    // Read(File, X) does not write the file, and a method of an unknown ancestor may hide the routine.
    TAccess access = agreed.value_or(acUnknown);
    if (access == acWrite && (callee.Found.Open || !IsSimpleType(meaning.Type))) access = acUnknown;
    Mark(argument, access);
    if (!isCopied && access != acNone) RelyOn(meaning);
  }
  return meaning;
}

// In an expression they are bound as values too, since "a < b, c > (d)" may have been two comparisons.
void TBinder::BindTypeArguments(const TNode& specialization, bool typesOnly) {
  for (TNode& argument : specialization.Children(rArgument)) {
    if (argument.Kind == nkTemplateParam) continue;  // In the name of a method's body.
    if (FinalName(argument)) {
      RelyOn(BindExpression(argument, typesOnly));
    } else {
      BindType(argument);
    }
  }
}

}  // namespace kivsonar
