// Binds the names of one module, writing what it finds into the tree. It knows types only as far as looking
// up members needs them.
//
// Whatever comes from a missing unit is unknown, and so are its members. A name that is not found is an error
// only where nothing unknown could supply it. The first error is recorded, and binding goes on.

#pragma once

#include <deque>

#include <kivsonar/projectindex.h>

#include "resolver/symbols.h"
#include "resolver/typeinfo.h"

namespace kivsonar {

class TBinder {
 public:
  // `user` is the binder of the unit whose uses clause led here, if any.
  TBinder(TKivSonarProjectIndex& index, const TKivSonarSourceFile& source, const TBinder* user = nullptr);

  // Each does its work once. They raise ESourceError if units use one another in a circle or too deeply.
  void BindInterface();
  void BindModule();

 private:
  enum TFrameKind : uint8_t { fkScope, fkRoutine, fkOwner, fkWith };

  // One of the places where names are looked up, from the innermost out.
  struct TFrame {
    TFrameKind Kind = fkScope;
    TScope* Scope = nullptr;
    TNode* Node = nullptr;  // The routine, the type whose method it is, or the type of what "with" opens.
    TNode* Result = nullptr;
    bool HasInstance = false;
  };

  // Removes, when it ends, the frames that were pushed during its life.
  class TFrameGuard {
   public:
    explicit TFrameGuard(TBinder& binder)
        : FBinder(binder), FFrames(binder.FFrames.size()), FScopes(binder.FScopes.size()) {}
    TFrameGuard(const TFrameGuard&) = delete;
    ~TFrameGuard() {
      FBinder.FFrames.resize(FFrames);
      FBinder.FScopes.resize(FScopes);
    }

   private:
    TBinder& FBinder;
    size_t FFrames;
    size_t FScopes;
  };

  // What an expression stands for.
  struct TMeaning {
    TNode* Type = nullptr;  // A definition.
    bool IsType = false;    // It is that type, not a value of it.
    TNode* Name = nullptr;  // The identifier that it ends in.
    TFound Found;
    const std::pair<const std::string, TQualifier>* Qualifier = nullptr;
  };

  // bind_declarations.cpp
  void Report(const TNode& node, std::string_view pattern, std::string_view name);
  void AddQualifier(std::string_view name, TNode& declaration, const TScope* scope);
  const TScope& InterfaceOf(const TKivSonarSourceFile& unit);
  std::vector<const TKivSonarSourceFile*> UnitsUsedBy(const TNode& part);
  void BindUsedInterfacesDeepestFirst();
  std::string CycleThrough(const TNode& module) const;
  void UseSystem();
  void UseUnits(const TNode& part);
  const TKivSonarSourceFile* FindUnit(const TNode& used);
  void PushScope(TFrameKind kind = fkScope, TNode* node = nullptr);
  void Declare(TNode& declaration);
  void BindDeclarations(const TNode& list);
  void BindDeclaration(TNode& declaration);
  void BindTemplateParams(const TNode& generic);
  void BindValueDeclaration(TNode& value);
  void BindType(TNode& type);
  void BindStruct(TNode& type);
  void BindRoutine(TNode& routine);
  void PairWithHeading(TNode& routine, const TScope& scope);
  void EnterOwner(TNode& routine, TNode& ownerName);
  void BindSignatureAndBody(TNode& routine);

  // bind_statements.cpp
  void BindStatement(TNode& statement);
  void BindParts(const TNode& statement);
  void BindAssignment(const TNode& assignment);
  void BindFor(TNode& loop);

  // bind_names.cpp
  TMeaning BindName(TNode& name, bool typesOnly);
  TFound FindInFrames(TNode& name, const TQuery& query);
  TFound FindInFrame(const TFrame& frame, TNode& name, const TQuery& query);
  TFound FindInUsedUnits(const TQuery& query) const;
  TMeaning BindMember(TNode& access, const TMeaning& operand, bool typesOnly);
  TMeaning BindQualified(TNode& name, const TMeaning& operand, const TQuery& query);
  TMeaning BindInherited(TNode& inherited);
  TMeaning MeaningOf(TNode& name, const TFound& found) const;

  // bind_expressions.cpp
  TMeaning BindExpression(TNode& expression, bool typesOnly = false);
  TMeaning BindValue(TNode& expression);
  TMeaning BindLeaf(TNode& leaf, bool typesOnly);
  TMeaning BindOperation(TNode& operation, const TMeaning& operand, bool typesOnly);
  TMeaning BindUnary(TNode& operation, const TMeaning& operand);
  TMeaning BindBinary(TNode& operation, const TMeaning& operand);
  TMeaning BindIndex(TNode& index, const TMeaning& operand);
  TMeaning BindCall(TNode& call, const TMeaning& callee);
  TMeaning BindArguments(const TNode& call, const TMeaning& callee, std::span<const TNode* const> candidates);
  void BindTypeArguments(const TNode& specialization, bool typesOnly);

  // Says what happens to the variable that an expression designates.
  static void Mark(TNode& expression, TAccess access);
  static void RelyOn(const TMeaning& meaning);

  TKivSonarProjectIndex& FIndex;
  TSymbols& FSymbols;
  const TKivSonarSourceFile& FSource;
  TNode& FModule;
  TModuleSymbols& FOwn;
  const TBinder* FUser;
  int FUnitDepth;
  std::vector<TFrame> FFrames;
  std::deque<TScope> FScopes;
};

}  // namespace kivsonar
