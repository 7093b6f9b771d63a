/*
 * Keeps declarations by name in scopes and finds the members of types. TScope::Declare adds a
 * declaration and the enumeration values written inside its type, and Find chooses among those of
 * one name by kind and number of type arguments. TSymbols fills the member scope of a type on
 * first use, asks its helpers before the type itself, and climbs from there through AncestorOf. A
 * result that is Open means the search ended where the name could still exist.
 */
#include "resolver/symbols.h"

#include <algorithm>

#include "resolver/builtins.h"
#include "resolver/typeinfo.h"

namespace kivsonar {
namespace {

bool IsType(const TNode& declaration) {
  return declaration.Kind == nkTypeDecl || declaration.Kind == nkTemplateParam ||
         declaration.Kind == nkOpaque;
}

// A built-in name of which nothing is known, such as TArray, takes any number of type arguments.
bool HasArity(const TNode& declaration, size_t arity) {
  const TNode& definition = declaration.Kind == nkTypeDecl ? *declaration.Child(rType) : declaration;
  return definition.Kind == nkOpaque || ArityOf(declaration) == arity;
}

// Enumeration values may be scoped, and operators are not called by name.
bool MayShareName(const TNode& a, const TNode& b) {
  const auto isExempt = [](const TNode& node) {
    return node.Kind == nkEnumValue || node.Is(nkRoutine, tkIdentifier);
  };
  if (isExempt(a) || isExempt(b) || ArityOf(a) != ArityOf(b)) return true;
  return a.Kind == b.Kind && (a.Kind == nkRoutine || (a.Kind == nkProperty && a.Child(rParameter)));
}

bool Completes(const TNode& declaration, const TNode& earlier) {
  return declaration.Kind == nkTypeDecl && earlier.Kind == nkTypeDecl &&
         earlier.Child(rType)->Has(nfForward) && ArityOf(declaration) == ArityOf(earlier);
}

}  // namespace

bool TScope::Declare(TNode& declaration) {
  // In "var Color: (Red, Green)" this also declares Red and Green in the surrounding scope. Nested
  // types and routines are not entered.
  if (TNode* type = declaration.Kind == nkRoutine ? nullptr : declaration.Child(rType)) {
    Walk(*type, [&](TNode& node) {
      if (node.Kind == nkEnumValue) Add(node);
      return node.Kind != nkTypeDecl && !node.IsRoutine();
    });
  }
  return declaration.Name.empty() || Add(declaration);
}

bool TScope::Add(TNode& declaration) {
  std::vector<TNode*>& others = FNames[declaration.Name];
  for (TNode*& other : others) {
    if (Completes(declaration, *other)) {
      // References to the forward type can follow this target to the full one, which also takes
      // its place in the list.
      other->Child(rType)->Target = declaration.Child(rType);
      other = &declaration;
      return true;
    }
    if (!MayShareName(declaration, *other)) return false;
  }
  // Declarations beyond MaxOverloads are left out but are not duplicates, so the result is still
  // true.
  if (others.size() < MaxOverloads) others.push_back(&declaration);
  return true;
}

TFound TScope::Find(const TQuery& query) const {
  const std::vector<TNode*>* declarations = kiv::FindValue(FNames, query.Name);
  if (!declarations) return {};

  // A generic may be named without arguments, inside itself or where they are inferred.
  TNode* second = nullptr;
  for (TNode* declaration : *declarations) {
    if (query.TypesOnly && !IsType(*declaration)) continue;
    // An exact match wins at once. If only TList<T> exists, a query for plain TList falls through
    // and gets it as second choice. An enumeration value also waits there, so that another
    // declaration of the same name goes first.
    if (HasArity(*declaration, query.Arity) && declaration->Kind != nkEnumValue)
      return {declaration, *declarations};
    if (!second && (query.Arity == 0 || !IsType(*declaration))) second = declaration;
  }
  return second ? TFound{second, *declarations} : TFound{};
}

TSymbols::TSymbols() : FBuiltIns(MakeBuiltIns()) {}

TNode* TSymbols::BuiltInType(std::string_view name) {
  return Of(*FBuiltIns.Module()).Interface.Find({name}).Declaration->Child(rType);
}

const TSymbols::TMembers& TSymbols::MembersOf(const TNode& type) {
  // Members are gathered only when the entry is new; later calls get the same scope and the same
  // first duplicate.
  const auto [entry, isNew] = FMembers.try_emplace(&type);
  TMembers& members = entry->second;
  const TNode* list = !isNew ? nullptr : type.Kind == nkEnumType ? &type : type.Child(rMembers);
  if (!list) return members;
  for (TNode& member : list->Children()) {
    if (!members.Scope.Declare(member) && !members.Duplicate) members.Duplicate = &member;
  }
  return members;
}

TFound TSymbols::FindOwnMember(const TNode& type, const TQuery& query) {
  if (const auto* helpers = kiv::FindValue(FHelpers, &type)) {
    // The helper added last is asked first.
    for (auto helper = helpers->rbegin(); helper != helpers->rend(); ++helper) {
      if (const TFound found = MembersOf(**helper).Scope.Find(query); found.Declaration) return found;
    }
  }
  return type.Kind == nkStructType || type.Kind == nkEnumType ? MembersOf(type).Scope.Find(query) : TFound{};
}

TFound TSymbols::FindMember(const TNode* type, const TQuery& query) {
  for (int step = 0; type && step < MaxTypeChain; ++step) {
    if (const TFound found = FindOwnMember(*type, query); found.Declaration) return found;
    if (type->Kind != nkStructType) break;
    const TNode* ancestor = AncestorOf(*type);
    // The chain ended at a type without ancestors and everything on it was known, so the name is
    // certainly missing and the result is not Open.
    if (ancestor == type) return {};
    type = ancestor;
  }
  // Reached with an unknown ancestor, a type that is not structured, or a chain longer than
  // MaxTypeChain, which also stops circular ancestry.
  return {.Open = true};
}

TNode* TSymbols::DefaultPropertyOf(const TNode* type) {
  for (int step = 0; type && type->Kind == nkStructType && step < MaxTypeChain; ++step) {
    for (TNode& member : type->Child(rMembers)->Children()) {
      if (member.Kind == nkProperty && member.Has(nfDefault)) return &member;
    }
    const TNode* ancestor = AncestorOf(*type);
    if (ancestor == type) break;
    type = ancestor;
  }
  return nullptr;
}

// A type without ancestors is its own.
const TNode* TSymbols::AncestorOf(const TNode& type) {
  if (type.Has(nfHelper)) return Definition(type.Child(rType));
  if (TNode* written = type.Child(rAncestor)) {
    const TNode* ancestor = Definition(written);
    // For class(IFoo) the tokens differ, so the written name is an interface and the ancestor is
    // TObject. A null ancestor is returned as it is and means unknown.
    if (!ancestor || ancestor->Token == type.Token || type.Token != tkClass) return ancestor;
  }
  // For the built-in TObject this returns the type itself, which ends the climb.
  if (type.Token == tkClass) return BuiltInType("TObject");
  return type.Token == tkInterface ? BuiltInType("IInterface") : &type;
}

void TSymbols::AddHelper(const TNode& helped, const TNode& helper) {
  std::vector<const TNode*>& helpers = FHelpers[&helped];
  if (helpers.size() < MaxOverloads) helpers.push_back(&helper);
}

}  // namespace kivsonar
