// Modules, the units that they use, and declarations.

#include <algorithm>
#include <iterator>
#include <map>

#include <kiv/core/files.h>

#include "paths.h"
#include "resolver/binder.h"
#include "words.h"

namespace kivsonar {
namespace {

std::string_view TypeNameOf(const TNode& parameter) {
  const TNode* name = parameter.Target ? FinalName(*parameter.Target) : nullptr;
  return name ? name->Name : std::string_view();
}

// How well a body fits a heading of its name; 0 if not at all. A body may leave its parameters out.
int Likeness(const TNode& body, const TNode& heading) {
  TChildren a = body.Children(rParameter);
  TChildren b = heading.Children(rParameter);
  // A body without parameters fits a heading with some, but only weakly; any other difference in
  // number rules the pair out.
  if (a.Count() != b.Count()) return a.Count() == 0 ? 1 : 0;
  bool same = body.Has(nfStatic) == heading.Has(nfStatic) && ArityOf(body) == ArityOf(heading);
  for (; same && a != nullptr; ++a, ++b) same = kiv::SameText(TypeNameOf(*a), TypeNameOf(*b));
  // With headings P(A: Integer) and P(A: String), a body P(A: String) scores 2 for the first and 3
  // for the second.
  return same ? 3 : 2;
}

}  // namespace

// The source must have a module. The user is the binder that needs this unit, so the binders form
// a chain along which depth is counted and cycles are named; it is null where a chain starts.
TBinder::TBinder(TKivSonarProjectIndex& index, const TKivSonarSourceFile& source, const TBinder* user)
    : FIndex(index),
      FSymbols(index.Symbols()),
      FSource(source),
      FModule(*source.Module()),
      FOwn(FSymbols.Of(FModule)),
      FUser(user),
      FUnitDepth(user ? user->FUnitDepth + 1 : 0) {}

void TBinder::Report(const TNode& node, std::string_view pattern, std::string_view name) {
  // Only the first error of a module is kept, and binding goes on after it.
  if (!FOwn.Error) FOwn.Error.emplace(dkResolve, kiv::Format(pattern, name), node.Line);
}

void TBinder::BindInterface() {
  // Meeting this state means that a binder further up the chain is still at work on the same unit,
  // which is a cycle. A unit whose interface is already bound returns just below.
  if (FOwn.State == TModuleSymbols::BindingInterface) {
    throw ESourceError(dkResolve,
                       kiv::Concat("The interfaces of units use one another: ", CycleThrough(FModule)));
  }
  if (FOwn.State != TModuleSymbols::Unbound) return;
  if (FUnitDepth > MaxUnitDepth) throw ESourceError(dkParse, "The chain of used units is too long");

  // Set before the used units are bound, since this is what lets them detect a cycle.
  FOwn.State = TModuleSymbols::BindingInterface;
  const TNode* part = FModule.Child(rInterface);
  try {
    UseSystem();
    if (part) UseUnits(*part);
  } catch (const ESourceError&) {
    // Drops what was half filled in, so that a later attempt starts afresh. The flag must be set
    // after the reset, which would clear it.
    FOwn = {};
    FOwn.InterfaceFails = true;
    throw;
  }
  // Added after the used units, so that the module's own name wins over an equal name among them.
  AddQualifier(FModule.Name, FModule, &FOwn.Interface);
  FFrames = {{.Scope = &FOwn.Interface}};
  if (part) BindDeclarations(*part);
  FOwn.State = TModuleSymbols::InterfaceBound;
}

// "A uses B uses A", from the unit whose binding is under way back to it.
std::string TBinder::CycleThrough(const TNode& module) const {
  std::vector<std::string_view> names{module.Name};
  // The users run from the newest back to the oldest, hence the reversal. If A uses B, B uses C
  // and C uses A, names holds A, C, B, A before it.
  for (const TBinder* user = FUser; user && &user->FModule != &module; user = user->FUser) {
    names.push_back(user->FModule.Name);
  }
  names.push_back(module.Name);
  std::ranges::reverse(names);
  return kiv::Join(names, " uses ");
}

// Binding the units at the end of the chain first keeps each binding shallow, so that how far a unit is from
// the one analysed does not decide whether it can be bound, and its report does not depend on what else was
// bound before. A unit that fails here, or uses one that failed, which would fail the same long way again, is
// bound again below, where the failure is reported.
void TBinder::BindUsedInterfacesDeepestFirst() {
  using TUnits = std::vector<const TKivSonarSourceFile*>;
  // Used refers into the map below, whose elements stay in place when others are added.
  struct TVisit {
    const TUnits& Used;
    size_t Next = 0;
  };
  std::map<const TKivSonarSourceFile*, TUnits> uses;
  TUnits& own = uses[&FSource] =
      UnitsUsedBy(*FModule.Child(FModule.Kind == nkUnit ? rImplementation : rLocals));
  if (const TNode* part = FModule.Child(rInterface))
    std::ranges::copy(UnitsUsedBy(*part), std::back_inserter(own));
  TUnits deepestFirst;
  // A depth-first walk with its own stack, so a long chain of units does not deepen the calls. The
  // map also records which units were visited, which ends the walk on cycles.
  std::vector<TVisit> path{{own}};
  while (!path.empty()) {
    TVisit& visit = path.back();
    if (visit.Next == visit.Used.size()) {
      path.pop_back();
      // A finished unit is listed after those it uses. Its parent's Next was advanced on the way
      // down, so the unit is at Next - 1; the module at the root has no parent and is not listed.
      if (!path.empty()) deepestFirst.push_back(path.back().Used[path.back().Next - 1]);
      continue;
    }
    const TKivSonarSourceFile* unit = visit.Used[visit.Next++];
    // What is bound already, or failed before, has had what it uses bound too, as far as that could be.
    const TModuleSymbols& symbols = FSymbols.Of(*unit->Module());
    if (uses.contains(unit) || symbols.State != TModuleSymbols::Unbound || symbols.InterfaceFails) continue;
    const TNode* part = unit->Module()->Child(rInterface);
    // The temporary binder only looks units up and binds nothing. After the push, visit may dangle
    // and must not be used.
    path.push_back({uses[unit] = part ? TBinder(FIndex, *unit).UnitsUsedBy(*part) : TUnits{}});
  }
  const auto fails = [&](const TKivSonarSourceFile* unit) {
    return FSymbols.Of(*unit->Module()).InterfaceFails;
  };
  for (const TKivSonarSourceFile* unit : deepestFirst) {
    // Used units come earlier in the list, so failure spreads upwards: if C fails, B, which uses
    // C, is marked without an attempt, and then A, which uses B.
    if (std::ranges::any_of(uses[unit], fails)) {
      FSymbols.Of(*unit->Module()).InterfaceFails = true;
      continue;
    }
    try {
      TBinder(FIndex, *unit).BindInterface();
    } catch (const ESourceError&) {
    }
  }
}

std::vector<const TKivSonarSourceFile*> TBinder::UnitsUsedBy(const TNode& part) {
  std::vector<const TKivSonarSourceFile*> units;
  // With the library's source, a unit other than System uses System without naming it. This must
  // match UseSystem, or that unit would not be bound ahead.
  if (FIndex.Options().UseRtlSource && !kiv::SameText(FModule.Name, "System")) {
    if (const TKivSonarSourceFile* system = FIndex.FindUnit("System", kiv::ExtractFileDir(FSource.File())))
      units.push_back(system);
  }
  for (const TNode& used : part.Children()) {
    // Used units stand before the other children, so the first node of another kind ends the list.
    if (used.Kind != nkUsedUnit) break;
    if (const TKivSonarSourceFile* unit = FindUnit(used)) units.push_back(unit);
  }
  return units;
}

void TBinder::BindModule() {
  // Only the binder at the start of a chain binds ahead.
  if (!FUser) BindUsedInterfacesDeepestFirst();
  BindInterface();
  if (FOwn.State == TModuleSymbols::Bound) return;
  const TNode& part = *FModule.Child(FModule.Kind == nkUnit ? rImplementation : rLocals);
  UseUnits(part);
  // Set only after UseUnits, which may raise and then leaves the module with just its interface
  // bound.
  FOwn.State = TModuleSymbols::Bound;

  // The implementation starts as a copy, so it sees the interface's names and clashes with them
  // are noticed, while users of the unit still see the interface alone.
  FOwn.Implementation = FOwn.Interface;
  AddQualifier(FModule.Name, FModule, &FOwn.Implementation);
  FFrames = {{.Scope = &FOwn.Implementation}};
  BindDeclarations(part);
  for (TNode& child : FModule.Children()) {
    if (child.Kind == nkBody) BindStatement(child);
  }
}

void TBinder::AddQualifier(std::string_view name, TNode& declaration, const TScope* scope) {
  // A full name replaces an earlier entry, so of two equal names the one added last counts.
  FOwn.Qualifiers.insert_or_assign(std::string(name), TQualifier{&declaration, true, scope});
  int parts = 0;
  // "A.B.C" also enters "A" and "A.B", as prefixes without a scope. try_emplace leaves a full name
  // that is already there untouched, and at most MaxTypeChain - 1 prefixes are added.
  for (size_t dot = name.find('.'); dot != name.npos && ++parts < MaxTypeChain;
       dot = name.find('.', dot + 1)) {
    FOwn.Qualifiers.try_emplace(std::string(name.substr(0, dot)), TQualifier{&declaration});
  }
}

const TScope& TBinder::InterfaceOf(const TKivSonarSourceFile& unit) {
  // The built-ins get no user, so they start at depth 0 however long the present chain is. The
  // scope returned belongs to the index's symbols and outlives this local binder.
  TBinder binder(FIndex, unit, &unit == &FSymbols.BuiltIns() ? nullptr : this);
  binder.BindInterface();
  return binder.FOwn.Interface;
}

void TBinder::UseSystem() {
  // The built-ins are used by the other modules and must not use themselves.
  if (&FSource == &FSymbols.BuiltIns()) return;
  FOwn.Used.push_back(&InterfaceOf(FSymbols.BuiltIns()));
  AddQualifier("System", *FSymbols.BuiltIns().Module(), FOwn.Used.back());
  if (!FIndex.Options().UseRtlSource || kiv::SameText(FModule.Name, "System")) return;
  if (const TKivSonarSourceFile* system = FIndex.FindUnit("System", kiv::ExtractFileDir(FSource.File()))) {
    FOwn.Used.push_back(&InterfaceOf(*system));
    // The qualifier now leads to the library's System, while the built-ins remain among the used
    // scopes.
    AddQualifier("System", *system->Module(), FOwn.Used.back());
  }
}

void TBinder::UseUnits(const TNode& part) {
  for (TNode& used : part.Children()) {
    if (used.Kind != nkUsedUnit) return;
    try {
      const TKivSonarSourceFile* unit = FindUnit(used);
      if (unit) FOwn.Used.push_back(&InterfaceOf(*unit));
      // A missing unit is no error here: it is noted, and its qualifier gets no scope.
      FOwn.UsesMissingUnit |= !unit;
      AddQualifier(used.Name, used, unit ? FOwn.Used.back() : nullptr);
    } catch (ESourceError& error) {
      // The line may belong to the used unit, so it is replaced by that of the entry in this
      // module's list.
      error.Line = used.Line;
      throw;
    }
  }
}

const TKivSonarSourceFile* TBinder::FindUnit(const TNode& used) {
  const std::string_view folder = kiv::ExtractFileDir(FSource.File());
  if (const TNode* literal = used.Child(rValue)) {
    // The name still has its quotes: 'a/b.pas' is 9 characters long, and substr(1, 7) leaves
    // a/b.pas. If the path leads to no unit, the lookup by name below decides.
    const std::string path = PathFrom(folder, literal->Name.substr(1, literal->Name.size() - 2));
    const TKivSonarSourceFile* unit = kiv::IsRegularFile(path) ? &FIndex.Load(path) : nullptr;
    if (unit && unit->Module() && unit->Module()->Kind == nkUnit) return unit;
  }
  return FIndex.FindUnit(used.Name, folder);
}

void TBinder::PushScope(TFrameKind kind, TNode* node) {
  // The frame keeps the address of the new scope, so FScopes must not move its elements when it
  // grows.
  FFrames.push_back({kind, &FScopes.emplace_back(), node});
}

void TBinder::Declare(TNode& declaration) {
  if (!FFrames.back().Scope->Declare(declaration))
    Report(declaration, "Duplicate identifier \"%s\"", declaration.Name);
}

void TBinder::BindDeclarations(const TNode& list) {
  bool amongTypes = false;
  for (TNode& declaration : list.Children()) {
    if (declaration.Kind == nkUsedUnit || declaration.Kind == nkAttributes) continue;

    // Types that stand together may name one another in any order.
    if (declaration.Kind == nkTypeDecl && !amongTypes) {
      for (TNode& next : TChildren(&declaration)) {
        if (next.Kind != nkTypeDecl && next.Kind != nkAttributes) break;
        Declare(next);
      }
    }
    // Attributes are skipped above and do not reach this line, so they do not end a run of types.
    amongTypes = declaration.Kind == nkTypeDecl;

    if (declaration.Kind == nkRoutine) {
      BindRoutine(declaration);
    } else {
      // Bound before it is declared, so a value cannot see itself: in "const A = A" the second A
      // is looked up among the earlier names.
      BindDeclaration(declaration);
      if (!amongTypes) Declare(declaration);
    }
  }
}

// Attributes are left unbound: their names are abbreviated, and no rule asks what they mean.
void TBinder::BindDeclaration(TNode& declaration) {
  if (declaration.Kind == nkTypeDecl) {
    const TFrameGuard guard(*this);
    BindTemplateParams(declaration);
    BindType(*declaration.Child(rType));
  } else if (declaration.Kind == nkRoutine) {
    BindSignatureAndBody(declaration);
  } else if (declaration.Kind != nkAttributes) {
    BindValueDeclaration(declaration);
  }
}

void TBinder::BindTemplateParams(const TNode& generic) {
  if (!generic.Child(rTemplateParam)) return;
  PushScope();
  // All parameters are declared before the first constraint is bound, so a constraint may name a
  // later parameter.
  for (TNode& param : generic.Children(rTemplateParam)) Declare(param);
  for (const TNode& param : generic.Children(rTemplateParam)) {
    for (TNode& constraint : param.Children()) BindType(constraint);
  }
}

void TBinder::BindValueDeclaration(TNode& value) {
  for (TNode& part : value.Children()) {
    if (part.Role == rParameter) {
      BindValueDeclaration(part);
    } else if (part.Role == rType) {
      BindType(part);
    } else {
      const TMeaning meaning = BindExpression(part);
      if (value.Has(nfAbsolute)) Mark(part, acAddress);
      // A variable or constant whose Target is still unset takes the type of its initial value.
      if (!value.Target && (value.Kind == nkVariable || value.Kind == nkConstant))
        value.Target = meaning.Type;
    }
  }
}

void TBinder::BindType(TNode& type) {
  if (type.Kind == nkStructType) return BindStruct(type);
  // Relies on the expression kinds standing from nkIdentifier on, after those of the written-out
  // types.
  if (type.Kind >= nkIdentifier) {
    BindExpression(type, FinalName(type) != nullptr);
    return;
  }
  for (TNode& part : type.Children()) {
    if (part.Role == rType || part.Role == rIndex) {
      BindType(part);
    } else if (part.Role == rValue) {
      BindValue(part);
    } else {
      BindValueDeclaration(part);
    }
  }
}

void TBinder::BindStruct(TNode& type) {
  for (TNode& part : type.Children()) {
    // The type's own frame is pushed only further down, so these parts are bound without its
    // members in view.
    if (part.Role != rMembers) BindType(part);
  }
  if (const TNode* helped = Definition(type.Child(rType))) FSymbols.AddHelper(*helped, type);

  const TNode* members = type.Child(rMembers);
  if (!members) return;
  if (const TNode* duplicate = FSymbols.MembersOf(type).Duplicate) {
    Report(*duplicate, "Duplicate identifier \"%s\"", duplicate->Name);
  }
  const TFrameGuard guard(*this);
  FFrames.push_back({.Kind = fkOwner, .Node = &type});
  // MembersOf has already gathered the members, so they go through BindDeclaration, which does not
  // declare them a second time.
  for (TNode& member : members->Children()) BindDeclaration(member);
}

void TBinder::BindRoutine(TNode& routine) {
  const TFrameGuard guard(*this);
  if (TNode* ownerName = routine.Child(rOwner)) {
    EnterOwner(routine, *ownerName);
  } else {
    if (routine.Child(rBody)) PairWithHeading(routine, *FFrames.back().Scope);
    // A body that was paired with a heading is not declared, as the heading already stands for the
    // name.
    if (!routine.Target) Declare(routine);
  }
  BindSignatureAndBody(routine);
}

void TBinder::PairWithHeading(TNode& routine, const TScope& scope) {
  int best = 0;
  for (TNode* heading : scope.Find({LastNamePart(routine.Name)}).Overloads) {
    // Headings that are already paired, have a body of their own or are external cannot take this
    // one.
    if (heading->Kind != nkRoutine || heading->Target || heading->Child(rBody) || heading->Has(nfExternal))
      continue;
    // Only a better score replaces the choice, so the first of equally good headings wins.
    if (const int likeness = Likeness(routine, *heading); likeness > best) {
      best = likeness;
      routine.Target = heading;
    }
  }
  // Linked back only after the loop, so that just the final choice counts as taken.
  if (routine.Target) routine.Target->Target = &routine;
}

// Opens the type that a method belongs to, after those that it is nested in.
void TBinder::EnterOwner(TNode& routine, TNode& ownerName) {
  TNode* owner = BindExpression(ownerName, true).Type;
  if (!owner || owner->Kind != nkStructType) {
    Report(routine, "The type of method \"%s\" is not declared", routine.Name);
    return;
  }
  const TOverloads headings = FSymbols.MembersOf(*owner).Scope.Find({LastNamePart(routine.Name)}).Overloads;
  PairWithHeading(routine, FSymbols.MembersOf(*owner).Scope);
  // A list that has reached MaxOverloads may be cut short, so a missing match is then not
  // reported.
  if (!routine.Target && !routine.Has(nfExternal) && headings.size() < MaxOverloads) {
    Report(routine, "Method \"%s\" matches no declaration", routine.Name);
  }

  std::vector<TNode*> nesting;
  // Collected from the inside out and then reversed: for a method of TOuter.TInner the frame of
  // TOuter is pushed first, so the names of TInner hide its own.
  for (TNode* type = owner; type; type = OwnerOf(*type->Parent)) nesting.push_back(type);
  std::ranges::reverse(nesting);
  for (TNode* type : nesting) {
    PushScope();
    for (TNode& param : type->Parent->Children(rTemplateParam)) Declare(param);
    FFrames.push_back({.Kind = fkOwner, .Node = type});
  }
  // Only the innermost type has an instance in the method; the frames of the enclosing types do
  // not.
  FFrames.back().HasInstance = !routine.Has(nfStatic);
}

// A body takes from its heading the constraints, and the parameters and result if it leaves them out.
void TBinder::BindSignatureAndBody(TNode& routine) {
  const TFrameGuard guard(*this);
  const TNode& heading = routine.Target ? *routine.Target : routine;
  // The parameters of a generic heading are declared from the heading's own nodes, so the body's
  // names resolve to those.
  if (routine.Target && ArityOf(heading) > 0) {
    PushScope();
    for (TNode& param : heading.Children(rTemplateParam)) Declare(param);
  } else {
    BindTemplateParams(routine);
  }
  for (TNode& part : routine.Children()) {
    if (part.Role == rParameter || part.Role == rResult) BindValueDeclaration(part);
  }

  // The parameters enter their scope only after their types were bound, so in "procedure P(T: T)"
  // the type is not mistaken for the parameter.
  PushScope(fkRoutine, &routine);
  FFrames.back().Result = routine.Child(rResult) ? routine.Child(rResult) : heading.Child(rResult);
  for (TNode& parameter : (routine.Child(rParameter) ? routine : heading).Children(rParameter))
    Declare(parameter);
  if (TNode* body = routine.Child(rBody)) {
    // A routine with a body must also have an rLocals child, even if that is empty.
    BindDeclarations(*routine.Child(rLocals));
    BindStatement(*body);
  }
}

}  // namespace kivsonar
