/*
 * Finds out which declarations of a module are reached, starting from the module itself. Use
 * enters a declaration in FUsed and, the first time, in FPending; Visit then walks it and uses
 * whatever its names mean. Declarations nested in it are walked only once they are used
 * themselves, so one that is named only by unused code stays unused. The public methods build this
 * analysis on the first query and keep it for later ones.
 */
#include <kivsonar/useanalysis.h>

#include <unordered_map>

#include <kivsonar/limits.h>

#include "resolver/typeinfo.h"

namespace kivsonar {
namespace {

bool IsListedDeclaration(const TNode& node) {
  const bool isDeclaration = node.Kind == nkTypeDecl || node.Kind == nkConstant || node.Kind == nkVariable ||
                             node.Kind == nkProperty || node.Kind == nkRoutine;
  return isDeclaration && node.Parent->Kind == nkDeclarations;
}

bool IsInInterface(const TNode& declaration) {
  // The declaration must not be the root: the loop climbs to the direct child of the root, whose
  // role tells the section.
  const TNode* node = &declaration;
  while (node->Parent->Parent) node = node->Parent;
  return node->Role == rInterface;
}

// Whether a declaration is used as soon as what it stands in is: by other units, or without being named.
bool ComesWithParent(const TNode& declaration) {
  const TNode* owner = OwnerOf(declaration);
  if (!owner) return declaration.Parent->Role == rInterface;
  if (declaration.Visibility == viPublished ||
      (declaration.Visibility != viPrivate && IsInInterface(declaration))) {
    return true;
  }
  if (declaration.Kind != nkRoutine) return false;
  // A static routine that is neither a procedure nor a function, such as a class constructor,
  // counts as running without a call.
  const bool runsByItself =
      declaration.Has(nfStatic) && declaration.Token != tkProcedure && declaration.Token != tkFunction;
  // The entries after the first ancestor are interfaces, through which a method can be called
  // without its own name appearing.
  const bool mayImplementInterface = owner->Children(rAncestor).Count() > 1;
  return declaration.Has(nfDispatched) || runsByItself || mayImplementInterface;
}

// A member that a type or one of the ancestors that it names declares.
const TNode* FindMember(const TNode* type, std::string_view name) {
  for (int step = 0; type && type->Kind == nkStructType && step < MaxTypeChain; ++step) {
    for (const TNode& member : type->Child(rMembers)->Children()) {
      if (kiv::SameText(member.Name, name)) return &member;
    }
    TNode* ancestor = type->Child(rAncestor);
    type = ancestor ? Definition(ancestor) : nullptr;
  }
  return nullptr;
}

}  // namespace

class TKivSonarUseAnalysis::TUseAnalyser {
 public:
  struct TCounts {
    int Reads = 0;
    int Writes = 0;
  };

  explicit TUseAnalyser(const TNode& module) : FModule(module) {
    Walk(module, [&](const TNode& node) {
      // Only routines and members are filed by name, since Count needs namesakes just for
      // unresolved members and for overloads. The table must be complete before the first Use, as
      // the visits that follow take entries out of it.
      if (node.Parent && IsListedDeclaration(node) && (node.Kind == nkRoutine || OwnerOf(node))) {
        FByName[std::string(node.Name)].push_back(&node);
      }
      return true;
    });
    Use(module);
    // A visit may add more work. Use queues a declaration only when it is new, so routines that
    // call each other do not keep the loop going.
    while (!FPending.empty()) {
      const TNode* next = FPending.back();
      FPending.pop_back();
      Visit(*next);
    }
  }

  const TCounts* FindUsedElement(const TNode* element) const { return kiv::FindValue(FUsed, element); }

  TNodeList UnusedDeclarations() const {
    TNodeList unused;
    Walk(FModule, [&](const TNode& node) {
      // A used declaration is entered in search of unused ones inside it; an unused one is not, so
      // a class that nobody uses is listed without its members.
      if (!node.Parent || !IsListedDeclaration(node) || FUsed.contains(&node)) return true;
      // A routine body that is linked to a heading is left out, so the pair is not listed twice.
      const bool hasHeading = node.Kind == nkRoutine && node.Target && node.Child(rBody);
      if (!hasHeading) unused.push_back(&node);
      return false;
    });
    return unused;
  }

 private:
  TCounts& Use(const TNode& declaration) {
    const auto [entry, isNew] = FUsed.try_emplace(&declaration);
    // Declarations of other units get an entry and counts, but their contents are not walked.
    if (isNew && &RootOf(declaration) == &FModule) FPending.push_back(&declaration);
    return entry->second;
  }

  void Visit(const TNode& declaration) {
    if (declaration.Kind == nkRoutine && declaration.Target) Use(*declaration.Target);
    if (declaration.Kind == nkEnumValue) UseTypeAround(declaration);
    // Such a variable has no child in which the walk could meet the name of its type, so the type
    // is used through Target.
    if (declaration.IsVariable() && declaration.Target && !declaration.FirstChild) Use(*declaration.Target);
    Walk(declaration, [&](const TNode& node) {
      if (node.Kind == nkIdentifier) Count(node);
      if (node.Kind == nkCall && node.Target) Use(*node.Target);  // The default property.
      if (node.Is(nkFor, tkIn) && node.Target) UseEnumerator(*node.Target);
      if (&node == &declaration || !IsListedDeclaration(node)) return true;
      // Use only queues the nested declaration here; its contents are counted when its own turn
      // comes, and so only once.
      if (ComesWithParent(node) || (node.Kind == nkTypeDecl && node.Child(rType)->Has(nfForward))) Use(node);
      return false;
    });
  }

  // A loop over a value calls its GetEnumerator, and the MoveNext and Current of what that returns.
  void UseEnumerator(const TNode& getEnumerator) {
    Use(getEnumerator);
    const TNode* result = getEnumerator.Child(rResult);
    const TNode* enumerator = result ? TypeOfValue(*result) : nullptr;
    for (const std::string_view name : {"MoveNext", "Current"}) {
      if (const TNode* member = FindMember(enumerator, name)) Use(*member);
    }
  }

  void UseTypeAround(const TNode& value) {
    if (value.Parent->Parent->Kind == nkTypeDecl) Use(*value.Parent->Parent);
  }

  void Count(const TNode& name) {
    if (name.Target) {
      TCounts& counts = Use(*name.Target);
      // acRead, acAddress and acNone count as one read, acWrite and acWritePart as one write, and
      // other kinds of access as both.
      counts.Reads += name.Access != acWrite && name.Access != acWritePart;
      counts.Writes += name.Access != acRead && name.Access != acAddress && name.Access != acNone;
    }

    // A member of an unknown type, or an overloaded routine, may be any that has the name.
    const auto namesakes = FByName.find(name.Name);
    if (namesakes == FByName.end() || (name.Target && name.Target->Kind != nkRoutine)) return;
    // Namesakes are marked as used but get no reads or writes. Each is taken out once used, so
    // later names need not go through it again. Use changes only FUsed and FPending, so calling it
    // during the removal does not disturb this list.
    std::erase_if(namesakes->second, [&](const TNode* other) {
      const bool mayBeMeant = !name.Target || other->Parent == name.Target->Parent;
      if (mayBeMeant) Use(*other);
      return mayBeMeant;
    });
  }

  const TNode& FModule;
  std::unordered_map<const TNode*, TCounts> FUsed;
  kiv::TTextMap<TNodeList> FByName;
  TNodeList FPending;
};

TKivSonarUseAnalysis::TKivSonarUseAnalysis(const TKivSonarResolver* resolver) : FResolver(resolver) {}

TKivSonarUseAnalysis::~TKivSonarUseAnalysis() = default;

bool TKivSonarUseAnalysis::EnsureAnalyzed() {
  const TNode* module = FResolver ? FResolver->GetResolvedModule() : nullptr;
  // The analyser keeps references into the resolved tree, which therefore has to outlive it.
  if (module && !FAnalyser) FAnalyser = std::make_unique<TUseAnalyser>(*module);
  return module != nullptr;
}

bool TKivSonarUseAnalysis::TryUnusedDeclarations(TNodeList& elements) {
  elements = EnsureAnalyzed() ? FAnalyser->UnusedDeclarations() : TNodeList();
  return FAnalyser != nullptr;
}

bool TKivSonarUseAnalysis::TryAccessCounts(const TNode* element, int& reads, int& writes) {
  // Fails for an unused element too, unlike TryDeclarationUsed, which succeeds and sets `used` to
  // false. An element that is used without being named succeeds with 0 and 0.
  const auto* counts = element && EnsureAnalyzed() ? FAnalyser->FindUsedElement(element) : nullptr;
  reads = counts ? counts->Reads : 0;
  writes = counts ? counts->Writes : 0;
  return counts != nullptr;
}

bool TKivSonarUseAnalysis::TryDeclarationUsed(const TNode* element, bool& used) {
  const bool known = element && EnsureAnalyzed();
  used = known && FAnalyser->FindUsedElement(element);
  return known;
}

}  // namespace kivsonar
