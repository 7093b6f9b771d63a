/*
 * Reports on generics, anonymous methods and attributes. Four of the rules consist of a
 * constructor alone: they give TResolverQueryRule a resolver query and a function that names an
 * element, and its Apply joins the two. The nesting rule has its own Apply because its query takes
 * a limit and returns a depth for each element. The attribute rule asks the resolver nothing and
 * walks the members of the module's types instead.
 */
#include <kivsonar/rules/generics.h>

#include <utility>

#include <kivsonar/limits.h>
#include <kivsonar/rules/consts.h>

namespace kivsonar {
namespace {

// Serves both as the declared default of maxDepth and as the fallback when the configuration is
// read, so the two cannot drift apart.
constexpr int DefaultMaxDepth = 3;

// The level is rlResolver unless given; the attribute rule passes rlTree because it reads the
// syntax tree alone.
TRuleMetadata Smell(std::string_view id, TKivSonarSeverity severity, TKivSonarTier tier,
                    std::string_view description, TRuleLevel level = rlResolver) {
  return TRuleMetadata::Make(id, level, level, severity, itCodeSmell, tier).WithDescription(description);
}

std::string_view OwnName(const TNode& element) { return element.Name; }

// Climbs past nested anonymous routines to the nearest routine of another kind. Without one the
// name is empty, and TResolverQueryRule::Apply then drops the element.
std::string_view EnclosingRoutineName(const TNode& element) {
  const TNode* routine = EnclosingRoutine(element);
  while (routine && routine->Kind == nkAnonymousRoutine) routine = EnclosingRoutine(*routine);
  return routine ? routine->Name : std::string_view();
}

// Members of other kinds, such as constants or nested types, are not judged, so attributes on them
// raise no issue. viDefault is left out along with viPublished because the first section names no
// visibility that could be judged.
bool IsOutsideRtti(const TNode& member) {
  const bool isJudgeable = member.Kind == nkProperty || member.Kind == nkRoutine || member.Kind == nkVariable;
  return isJudgeable && member.Visibility != viDefault && member.Visibility != viPublished;
}

}  // namespace

void TResolverQueryRule::Apply(const TRuleContext& context, TKivSonarIssueCollector& collector) const {
  TNodeList elements;
  // FQuery is a pointer to a member function of the resolver, hence the call through ->*. If it
  // returns false, the rule ends without an issue.
  if (!(context.Resolver->*FQuery)(elements)) return;
  for (const TNode* element : elements) {
    if (const std::string_view name = FNamer(*element); !name.empty())
      EmitNamed(context, collector, *element, name);
  }
}

TRuleGenericConstraintUnused::TRuleGenericConstraintUnused()
    : TResolverQueryRule(Smell("GenericConstraintUnused", sevMinor, tiHeuristic,
                               "Flags a generic template parameter carrying a declared type constraint that "
                               "none of the implemented routines of the generic rely on."),
                         &TKivSonarResolver::TryUnusedGenericConstraints, OwnName) {}

TRuleSpecializationOfUnconstrainedGeneric::TRuleSpecializationOfUnconstrainedGeneric()
    : TResolverQueryRule(Smell("SpecializationOfUnconstrainedGeneric", sevInfo, tiLikely,
                               "Flags a declaration-site specialization of a generic that declares template "
                               "parameters and constrains none of them."),
                         &TKivSonarResolver::TryUnconstrainedSpecializations, OwnName) {}

// The metadata is spelled out because Smell fixes the issue type to a code smell, and this rule
// reports a bug.
TRuleAnonymousMethodCapturesLoopVariable::TRuleAnonymousMethodCapturesLoopVariable()
    : TResolverQueryRule(
          TRuleMetadata::Make("AnonymousMethodCapturesLoopVariable", rlResolver, rlResolver, sevMajor, itBug,
                              tiLikely)
              .WithDescription("Flags an anonymous method that captures the control variable of an enclosing "
                               "for loop declaring it outside the loop, so every closure the loop creates "
                               "observes the one variable the iterations share."),
          &TKivSonarResolver::TryAnonMethodLoopVarCaptures, OwnName) {}

// An anonymous method has no name of its own to show, so the issue carries that of the routine
// around it.
TRuleAnonymousMethodCapturesSelf::TRuleAnonymousMethodCapturesSelf()
    : TResolverQueryRule(
          Smell("AnonymousMethodCapturesSelf", sevInfo, tiHeuristic,
                "Flags an anonymous method whose body reaches the enclosing instance, through Self or "
                "through an instance member named without a qualifier, so the closure captures Self."),
          &TKivSonarResolver::TryAnonMethodSelfCaptures, EnclosingRoutineName) {}

TRuleNestedGenericSpecializationDepth::TRuleNestedGenericSpecializationDepth()
    : TRuleBase(Smell("NestedGenericSpecializationDepth", sevMinor, tiLikely,
                      "Flags a declaration-site specialization nesting more levels of generic specialization "
                      "than the configured maximum.")
                    .AddParam("maxDepth", pkInteger, DefaultMaxDepth, 1, MaxNesting)) {}

void TRuleNestedGenericSpecializationDepth::Apply(const TRuleContext& context,
                                                  TKivSonarIssueCollector& collector) const {
  const int maxDepth = context.Config.RuleParamInt(Metadata().Id, "maxDepth", DefaultMaxDepth);
  TNodeList elements;
  std::vector<int> depths;
  if (!context.Resolver->TryDeepNestedSpecializations(maxDepth, elements, depths)) return;
  for (size_t i = 0; i < elements.size(); ++i) {
    // The order matters to whatever formats the message: first the depth found, then the limit. A
    // depth of 5 under the default limit gives "5" and "3".
    EmitNamed(context, collector, *elements[i], elements[i]->Name,
              {std::to_string(depths[i]), std::to_string(maxDepth)});
  }
}

TRuleAttributeOnNonRttiMember::TRuleAttributeOnNonRttiMember()
    : TRuleBase(Smell(
          "AttributeOnNonRttiMember", sevMinor, tiLikely,
          "Flags an attribute written on a class field, method or property that sits outside published, so "
          "no RTTI can reach the annotation. Members of the implicit first section are never judged.",
          rlTree)) {}

void TRuleAttributeOnNonRttiMember::Apply(const TRuleContext& context,
                                          TKivSonarIssueCollector& collector) const {
  for (const TNode* type : EnumerateTypes(*context.Module)) {
    // Child(rMembers) may be null, so it is tested here before the loop below dereferences it.
    // Class helpers and structured types other than classes are passed over.
    if (!type->Is(nkStructType, tkClass) || type->Has(nfHelper) || !type->Child(rMembers)) continue;
    // The parser adds an attribute list as a sibling in front of the member it annotates. The
    // lists are therefore held here until a member of another kind arrives; with two lists before
    // a field F, both are reported under the name F. Lists that no member follows are dropped with
    // the type.
    TNodeList attributes;
    for (const TNode& member : type->Child(rMembers)->Children()) {
      if (member.Kind == nkAttributes) {
        attributes.push_back(&member);
        continue;
      }
      // Emptying the collection while reading it ties the lists to this one member, even if it is
      // not judged; otherwise they would carry over to the next. In "[A] X, Y: Integer" the names
      // are separate siblings, so the list is reported once, for X.
      for (const TNode* list : std::exchange(attributes, {})) {
        if (IsOutsideRtti(member)) EmitNamed(context, collector, *list, member.Name);
      }
    }
  }
}

bool RegisterGenericsRules() {
  // Holds the outcome of the first call, which later calls return without touching the registry.
  static const bool registered = [] {
    RegisterRule(std::make_unique<TRuleGenericConstraintUnused>(), SGenericConstraintUnused);
    RegisterRule(std::make_unique<TRuleSpecializationOfUnconstrainedGeneric>(),
                 SSpecializationOfUnconstrainedGeneric);
    RegisterRule(std::make_unique<TRuleNestedGenericSpecializationDepth>(),
                 SNestedGenericSpecializationDepth);
    RegisterRule(std::make_unique<TRuleAnonymousMethodCapturesLoopVariable>(),
                 SAnonymousMethodCapturesLoopVariable);
    RegisterRule(std::make_unique<TRuleAnonymousMethodCapturesSelf>(), SAnonymousMethodCapturesSelf);
    RegisterRule(std::make_unique<TRuleAttributeOnNonRttiMember>(), SAttributeOnNonRttiMember);
    return true;
  }();
  return registered;
}

}  // namespace kivsonar
