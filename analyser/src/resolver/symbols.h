// Scopes, and what is kept about the modules and types of a project between one file and the next.

#pragma once

#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include <kiv/core/stringmap.h>
#include <kivsonar/sourcefile.h>

#include "syntax/sourceerror.h"

namespace kivsonar {

// The declarations of one name in one scope: overloaded routines, or types that differ in their arity.
using TOverloads = std::span<TNode* const>;

// What a name is looked up for.
struct TQuery {
  std::string_view Name;
  size_t Arity = 0;
  bool TypesOnly = false;
  bool IsCalled = false;
};

struct TFound {
  TNode* Declaration = nullptr;
  TOverloads Overloads;
  bool Open = false;  // A scope whose names are unknown came before it.
};

class TScope {
 public:
  // Declares a name, and the enumeration values that its type brings. Returns false if it is a duplicate.
  bool Declare(TNode& declaration);

  TFound Find(const TQuery& query) const;

 private:
  bool Add(TNode& declaration);

  std::unordered_map<std::string_view, std::vector<TNode*>, kiv::TTextHash, kiv::TTextEqual> FNames;
};

// A unit's name, or the start of a dotted one.
struct TQualifier {
  TNode* Declaration;
  bool IsUnit = false;
  const TScope* Scope = nullptr;  // Null if the unit is missing.
};

struct TModuleSymbols {
  enum TState : uint8_t { Unbound, BindingInterface, InterfaceBound, Bound };

  TState State = Unbound;
  TScope Interface;
  TScope Implementation;            // Starts as a copy of the interface.
  std::vector<const TScope*> Used;  // Later units hide earlier ones.
  bool UsesMissingUnit = false;
  kiv::TTextMap<TQualifier> Qualifiers;
  std::optional<ESourceError> Error;  // The first.
  bool InterfaceFails = false;  // Units that it uses lead into a circle: binding it failed, and would again.
};

class TSymbols {
 public:
  TSymbols();

  TModuleSymbols& Of(const TNode& module) { return FModules[&module]; }

  const TKivSonarSourceFile& BuiltIns() const { return FBuiltIns; }
  TNode* BuiltInType(std::string_view name);

  // The members that a structured type declares itself, or the values of an enumeration.
  struct TMembers {
    TScope Scope;
    const TNode* Duplicate = nullptr;
  };
  const TMembers& MembersOf(const TNode& type);

  // Looks in a type, its helpers and its ancestors.
  TFound FindMember(const TNode* type, const TQuery& query);

  // Where a method of `type` looks for what is inherited.
  const TNode* AncestorOf(const TNode& type);

  // The property that an index on a value of the type means, from the type itself or an ancestor.
  TNode* DefaultPropertyOf(const TNode* type);

  void AddHelper(const TNode& helped, const TNode& helper);

 private:
  TFound FindOwnMember(const TNode& type, const TQuery& query);

  TKivSonarSourceFile FBuiltIns;
  std::unordered_map<const TNode*, TModuleSymbols> FModules;
  std::unordered_map<const TNode*, TMembers> FMembers;
  std::unordered_map<const TNode*, std::vector<const TNode*>> FHelpers;
};

}  // namespace kivsonar
