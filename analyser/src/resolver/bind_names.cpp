// Looking up names: plain ones, members, those of units and those that are inherited.

#include <algorithm>

#include "resolver/binder.h"
#include "words.h"

namespace kivsonar {
namespace {

// The use of a name is read from the nodes around it. In A.B<Integer>(X), the query for B starts
// from the member access, takes an arity of 1 from the specialization and finds the call around
// that, so IsCalled is set.
TQuery QueryFor(const TNode& name, bool typesOnly) {
  TQuery query{.Name = name.Name, .TypesOnly = typesOnly};
  const TNode* whole = IsMemberName(name) ? name.Parent : &name;
  if (whole->Role == rOperand && whole->Parent->Kind == nkSpecialization) {
    whole = whole->Parent;
    query.Arity = whole->Children(rArgument).Count();
  }
  query.IsCalled = whole->Role == rOperand && whole->Parent->Is(nkCall, tkOpenParen);
  return query;
}

// FindInFrame uses this to decide whether a plain name stands for a member of Self.
bool BelongsToInstance(const TNode& member) {
  const bool canBelong = member.Kind == nkVariable || member.Kind == nkProperty || member.Kind == nkRoutine;
  return canBelong && !member.Has(nfStatic);
}

// The type in which the members of a value are found.
TNode* HolderOfMembers(TNode* type) {
  if (!type) return nullptr;
  const bool refers =
      type->Kind == nkPointerType || type->Kind == nkClassOfType || type->Kind == nkTemplateParam;
  if (!refers) return type;
  // Literals among the entries are skipped and the first other one decides, so later constraints
  // of a template parameter are not searched.
  for (TNode& referred : type->Children(rType)) {
    if (referred.Kind != nkLiteral) return Definition(&referred);
  }
  return nullptr;
}

// The result type on which all routines agree that can be called without arguments.
TNode* TypeWithoutArguments(TOverloads routines) {
  const TNode* chosen = nullptr;
  for (const TNode* routine : routines) {
    const TNode* parameter = routine->Child(rParameter);
    if (parameter && !parameter->Child(rValue)) continue;
    // A second routine that can be called this way leaves the type unknown, even if its result is
    // the same.
    if (chosen) return nullptr;
    chosen = routine;
  }
  const TNode* result = chosen ? chosen->Child(rResult) : nullptr;
  return result ? TypeOfValue(*result) : nullptr;
}

}  // namespace

TBinder::TMeaning TBinder::MeaningOf(TNode& name, const TFound& found) const {
  TMeaning meaning{.Name = &name, .Found = found};
  // The target is set even when nothing was found, so a name bound again loses its former one.
  TNode* declaration = name.Target = found.Declaration;
  if (!declaration || declaration->Kind == nkOpaque) return meaning;

  if (declaration->Kind == nkTypeDecl || declaration->Kind == nkTemplateParam) {
    meaning.IsType = true;
    meaning.Type = Definition(&name);
  } else if (declaration->Kind == nkStructType) {  // Self.
    // In a helper, Self is a value of the type that the helper extends.
    meaning.Type = declaration->Has(nfHelper) ? Definition(declaration->Child(rType)) : declaration;
  } else if (declaration->Kind == nkRoutine) {
    // A routine's name without parentheses may already be a call. With parentheses, BindCall works
    // out the type anew from the arguments.
    meaning.Type = TypeWithoutArguments(found.Overloads);
  } else {
    meaning.Type = TypeOfValue(*declaration);
  }
  return meaning;
}

TBinder::TMeaning TBinder::BindName(TNode& name, bool typesOnly) {
  // Frames come first, then unit names and last the used units, so a local declaration hides a
  // unit of the same name.
  const TQuery query = QueryFor(name, typesOnly);
  TFound found = FindInFrames(name, query);
  if (found.Declaration) return MeaningOf(name, found);

  if (name.Role == rOperand && name.Parent->IsMemberAccess()) {
    if (const auto qualifier = FOwn.Qualifiers.find(name.Name); qualifier != FOwn.Qualifiers.end()) {
      name.Target = qualifier->second.Declaration;
      // There is no value yet, only a prefix that BindMember hands to BindQualified along with the
      // next name.
      return {.Qualifier = &*qualifier};
    }
  }

  // The next search overwrites found, but BindArguments still needs to know that an unknown
  // ancestor may hide the result.
  const bool open = found.Open;
  found = FindInUsedUnits(query);
  found.Open = open;
  if (!found.Declaration && typesOnly && name.Role == rArgument) return BindName(name, false);  // A constant.
  // A missing unit or an open frame could declare the name, so its absence proves nothing then.
  if (!found.Declaration && !open && !FOwn.UsesMissingUnit)
    Report(name, "Identifier \"%s\" not found", name.Name);
  return MeaningOf(name, found);
}

TFound TBinder::FindInFrames(TNode& name, const TQuery& query) {
  bool open = false;
  bool leftRoutine = false;
  for (auto frame = FFrames.rbegin(); frame != FFrames.rend(); ++frame) {
    TFound found = FindInFrame(*frame, name, query);
    if (found.Declaration) {
      // A variable found after leaving a routine belongs to code outside it, such as an enclosing
      // routine whose local is used by a nested one.
      if (found.Declaration->IsVariable() && (leftRoutine || name.Has(nfUncertain))) {
        // Only a call can reach a variable of the module in a routine, which the flow can allow for.
        const bool isModuleLevel = !EnclosingRoutine(*found.Declaration) && !OwnerOf(*found.Declaration);
        found.Declaration->Flags |= isModuleLevel && !name.Has(nfUncertain) ? nfNamedByRoutines : nfEscapes;
      }
      // An unknown type in a with statement may have a member of this name, so it is not certain
      // that Self is meant.
      if (name.Has(nfUncertain)) name.Flags &= ~nfInstance;
      found.Open = open;
      return found;
    }
    open |= found.Open;
    // This follows the search of the frame, so a routine's own parameters do not count as reached
    // from outside.
    leftRoutine |= frame->Kind == fkRoutine;
    // The mark applies to whatever is found further out, since a member of the unknown type would
    // have hidden it.
    if (found.Open && frame->Kind == fkWith) name.Flags |= nfUncertain;
  }
  return {.Open = open};
}

TFound TBinder::FindInFrame(const TFrame& frame, TNode& name, const TQuery& query) {
  if (frame.Kind == fkWith) {
    TFound found = FSymbols.FindMember(HolderOfMembers(frame.Node), query);
    found.Open |= frame.Node && frame.Node->Kind == nkTemplateParam;  // An argument may have more members.
    return found;
  }
  if (frame.Kind == fkOwner) {
    // Self is matched ahead of the members, but not where only types are wanted.
    const bool isSelf = !query.TypesOnly && kiv::SameText(query.Name, "Self");
    const TFound found = isSelf ? TFound{frame.Node} : FSymbols.FindMember(frame.Node, query);
    if (frame.HasInstance && found.Declaration && (isSelf || BelongsToInstance(*found.Declaration))) {
      name.Flags |= nfInstance;
    }
    return found;
  }

  const TFound found = frame.Scope->Find(query);
  // What the scope declares goes before the implied result variable.
  if (found.Declaration || !frame.Result || query.TypesOnly) return found;
  if (kiv::SameText(query.Name, frame.Result->Name)) return {frame.Result};
  // With parentheses, a function's own name is a recursive call, so the empty answer lets the
  // search go on to the frame that declares the function.
  if (query.IsCalled || !kiv::SameText(query.Name, LastNamePart(frame.Node->Name))) return {};
  // Unless it is assigned to, a function's own name is its result in one dialect and a call in another.
  name.Access = acUnknown;
  return {frame.Result};
}

TFound TBinder::FindInUsedUnits(const TQuery& query) const {
  // The unit named last in the uses clause wins, as the language has it.
  for (auto scope = FOwn.Used.rbegin(); scope != FOwn.Used.rend(); ++scope) {
    if (const TFound found = (*scope)->Find(query); found.Declaration) return found;
  }
  return {};
}

TBinder::TMeaning TBinder::BindMember(TNode& access, const TMeaning& operand, bool typesOnly) {
  TNode& name = *access.Child(rValue);
  const TQuery query = QueryFor(name, typesOnly);
  if (operand.Qualifier) return BindQualified(name, operand, query);

  RelyOn(operand);
  TNode* holder = HolderOfMembers(operand.Type);
  TMeaning meaning = MeaningOf(name, FSymbols.FindMember(holder, query));
  // A constructor found in an ancestor still creates the type it was called on, or the one that a
  // class reference refers to.
  if (name.Target && name.Target->Is(nkRoutine, tkConstructor)) meaning.Type = holder;
  // What follows concerns values that hold their members themselves, not those reached through a
  // pointer, a class reference or a template parameter.
  if (operand.IsType || !holder || holder != operand.Type) return meaning;

  if (IsSimpleType(holder)) Mark(*access.FirstChild, acUnknown);  // A helper's method may change it.
  const bool isValueType = holder->Token == tkRecord || holder->Token == tkObject;
  // Mark relies on this to carry a write of the field over to the whole variable. A class variable
  // is just a reference, so it gets no flag.
  if (isValueType && name.Target && name.Target->Kind == nkVariable) access.Flags |= nfInPlace;
  return meaning;
}

TBinder::TMeaning TBinder::BindQualified(TNode& name, const TMeaning& operand, const TQuery& query) {
  const auto& [prefix, qualifier] = *operand.Qualifier;
  // The longest known unit name wins. With units A and A.B, the name A.B.C first extends the
  // prefix A to A.B, and then C is looked up in that unit.
  if (const auto longer = FOwn.Qualifiers.find(kiv::Concat(prefix, ".", name.Name));
      longer != FOwn.Qualifiers.end()) {
    name.Target = longer->second.Declaration;
    return {.Qualifier = &*longer};
  }

  TFound found = qualifier.Scope ? qualifier.Scope->Find(query) : TFound{};
  if (found.Declaration) {
    // This way bypasses FindInFrames and its check of where the variable is used, so it is taken
    // to escape.
    if (found.Declaration->IsVariable()) found.Declaration->Flags |= nfEscapes;
  } else if (kiv::SameText(prefix, "System")) {
    found = FSymbols.Of(*FSymbols.BuiltIns().Module()).Interface.Find(query);
  } else if (qualifier.Scope && !FOwn.UsesMissingUnit && !FindInUsedUnits({prefix}).Declaration) {
    // There is no report if a used unit declares the prefix itself, since the name may then be a
    // member of that declaration.
    Report(name, "Identifier \"%s\" not found", name.Name);
  }
  return MeaningOf(name, found);
}

TBinder::TMeaning TBinder::BindInherited(TNode& inherited) {
  // The innermost owner is the type whose ancestor is meant, however deeply routines are nested in
  // its method.
  auto frame = FFrames.rbegin();
  while (frame != FFrames.rend() && frame->Kind != fkOwner) ++frame;
  if (frame == FFrames.rend()) return {};
  if (frame->HasInstance) inherited.Flags |= nfInstance;

  TNode* name = inherited.FirstChild;
  // Starting at the ancestor skips the type's own method of that name, which would otherwise be
  // found first.
  if (name) return MeaningOf(*name, FSymbols.FindMember(FSymbols.AncestorOf(*frame->Node), {name->Name}));

  // On its own, it passes on the method's parameters and may set its result.
  const auto method =
      std::find_if(frame.base(), FFrames.end(), [](const TFrame& inner) { return inner.Kind == fkRoutine; });
  // The base of the owner's reverse iterator is the frame just inside it, so the search meets the
  // method first and not a routine nested in it.
  if (method == FFrames.end()) return {};
  for (TNode& part : method->Node->Children()) {
    if (part.IsVariable()) part.Flags |= nfEscapes;
  }
  return {};
}

}  // namespace kivsonar
