/*
 * Keeps the registered rules, checks a configuration against them and runs them over a file.
 * Analyze checks the configuration, loads and resolves the file through a project index, passes on
 * the resolver's diagnostic and hands the context to ApplyRules. That runs the rules whose needs
 * the file meets, and they report through EmitNamed or EmitAt. RegisterRule fills the default
 * registry, whereas an engine reads the registry it holds.
 */
#include <kivsonar/ruleframework.h>

#include <algorithm>
#include <span>

#include <kiv/core/format.h>
#include <kiv/core/numbertext.h>

namespace kivsonar {

TRuleMetadata TRuleMetadata::Make(std::string_view id, TRuleLevel level, TRuleLevel input,
                                  TKivSonarSeverity severity, TKivSonarIssueType issueType,
                                  TKivSonarTier tier, bool isCosmetic, std::string_view messageKey) {
  return {
      std::string(id), level, input,      severity,
      issueType,       tier,  isCosmetic, messageKey.empty() ? MessageKeyOf(id) : std::string(messageKey)};
}

TRuleMetadata& TRuleMetadata::WithDescription(std::string_view text) {
  Description = text;
  return *this;
}

TRuleMetadata& TRuleMetadata::AddParam(std::string_view name, TRuleParamKind kind,
                                       std::optional<int> fallback, int min, int max) {
  Params.push_back({std::string(name), kind, fallback, min, max});
  return *this;
}

void TRuleBase::EmitAt(const TRuleContext& context, TKivSonarIssueCollector& collector, int32_t line,
                       int32_t column, TKivSonarStringArray args, std::string_view snippet) const {
  collector.AddIssue(FMetadata.Id, context.File, line, column, line, column, FMetadata.Severity,
                     FMetadata.IssueType, FMetadata.Tier, FMetadata.MessageKey, std::move(args), snippet);
}

namespace {

// The column of the token that a node is made of, or of an expression's first token; 1 where none is known,
// as for included text. The tokens are in the order of their lines.
int32_t ColumnOf(std::span<const TKivSonarToken> tokens, const TNode& element) {
  // An expression such as A + B has no name of its own, so the search goes down to its first
  // operand.
  const TNode* node = &element;
  while (node->Name.empty() && node->FirstChild) node = node->FirstChild;
  if (node->Name.empty()) return 1;
  auto token =
      std::ranges::partition_point(tokens, [&](const TKivSonarToken& t) { return t.Line < node->Line; });
  for (; token != tokens.end() && token->Line == node->Line; ++token) {
    // Compares addresses, not text: a node's name and its token view the same source buffer. In "x
    // := x + 1" this tells the second x from the first, and text from an include file matches no
    // token here.
    if (token->Text.data() == node->Name.data()) return token->Column;
  }
  return 1;
}

}  // namespace

void TRuleBase::EmitNamed(const TRuleContext& context, TKivSonarIssueCollector& collector,
                          const TNode& element, std::string_view name, TKivSonarStringArray moreArgs) const {
  // The name goes in front of the other arguments, so it is the first one that the message gets,
  // and it serves as the snippet too.
  moreArgs.emplace(moreArgs.begin(), name);
  EmitAt(context, collector, element.Line, ColumnOf(context.Tokens, element), std::move(moreArgs), name);
}

TRuleRegistry& TRuleRegistry::Default() {
  // Created on the first call, so rules that register while other static objects are being
  // initialised find it ready, whatever the order of those files.
  static TRuleRegistry registry;
  return registry;
}

void TRuleRegistry::Add(std::unique_ptr<TRuleBase> rule) {
  // Copied first, because the rule is handed over in the same call that needs its id as key, and
  // the error text needs it afterwards. With a duplicate the earlier rule stays registered.
  const std::string id = rule->Metadata().Id;
  if (!FRules.try_emplace(id, std::move(rule)).second)
    throw EKivSonar(kiv::Format("Rule \"%s\" is already registered", id));
}

void CheckRuleParam(const TRuleRegistry& registry, std::string_view ruleId, std::string_view name,
                    std::string_view value) {
  const auto rule = registry.Rules().find(std::string(ruleId));
  if (rule == registry.Rules().end()) throw EKivSonar(kiv::Format("There is no rule \"%s\"", ruleId));
  const std::vector<TRuleParam>& params = rule->second->Metadata().Params;
  const auto param = std::ranges::find(params, name, &TRuleParam::Name);
  if (param == params.end())
    throw EKivSonar(kiv::Format("Rule \"%s\" has no parameter \"%s\"", ruleId, name));
  if (param->Kind == pkBoolean) {
    if (value != "true" && value != "false")
      throw EKivSonar(kiv::Format("%s.%s is true or false, not \"%s\"", ruleId, name, value));
    return;
  }
  int number = 0;
  // Written as it would be printed: no sign before a positive number, no leading zero.
  const bool isNumber = kiv::TryParseInt(value, number) && value == std::to_string(number);
  // Both bounds are included: with a range of 1 to 10, "10" passes, while "11" is out of range and
  // "010" fails the comparison with its printed form.
  if (!isNumber || number < param->Min || number > param->Max) {
    throw EKivSonar(kiv::Format("%s.%s is an integer from %d to %d, not \"%s\"", ruleId, name, param->Min,
                                param->Max, value));
  }
}

void CheckSuppression(const TRuleRegistry& registry, const TKivSonarSuppressionGlob& glob) {
  const auto matches = [&](std::string_view id) { return GlobMatch(glob.RuleGlob, id); };
  // A glob may aim at a diagnostic instead of a rule, so those ids count as matches as well. One
  // match is enough; a glob without any, such as a misspelt id, is an error.
  if (std::ranges::any_of(DiagnosticRuleIds, matches)) return;
  if (std::ranges::any_of(registry.Rules(), [&](const auto& rule) { return matches(rule.first); })) return;
  throw EKivSonar(kiv::Format("The suppression's rule glob \"%s\" matches no rule", glob.RuleGlob));
}

void CheckConfig(const TRuleRegistry& registry, const TKivSonarConfig& config) {
  for (const auto& [rule, params] : config.RuleParams) {
    for (const auto& [name, value] : params) CheckRuleParam(registry, rule, name, value);
  }
  for (const TKivSonarSuppressionGlob& glob : config.Suppressions) CheckSuppression(registry, glob);
}

void RegisterRule(std::unique_ptr<TRuleBase> rule, std::string_view message) {
  // Taken before the move, after which `rule` is null. Add throws on a duplicate id, and then the
  // message is not registered either.
  const std::string key = rule->Metadata().MessageKey;
  TRuleRegistry::Default().Add(std::move(rule));
  if (!message.empty()) RegisterMessage(key, message);
}

void TKivSonarRuleEngine::Analyze(const std::string& file, const TSourceOptions& options,
                                  TKivSonarIssueCollector& collector) const {
  // Comes first, so a wrong configuration throws before anything is loaded or reported.
  CheckConfig(FRegistry, Config);
  std::optional<TKivSonarProjectIndex> ownIndex;
  // The shared index serves only if it was made with equal options, as sources parsed under others
  // could differ. Otherwise an index is made for this call; it is declared outside the expression
  // because `source` and the resolver go on using it until the end.
  TKivSonarProjectIndex& index =
      ProjectIndex && ProjectIndex->Options() == options ? *ProjectIndex : ownIndex.emplace(options);
  const TKivSonarSourceFile& source = index.Load(file);
  if (SuppressionMap) SuppressionMap->AddFile(file, source.Tokens());

  const TKivSonarResolver resolver(index, file);
  if (std::optional<TKivSonarDiagnostic> diagnostic = resolver.Diagnostic()) {
    diagnostic->File = file;  // The index may know it by another spelling.
    collector.CollectDiagnostic(*diagnostic);
  }
  TKivSonarDataFlow dataFlow(resolver);
  const bool resolved = resolver.GetResolvedModule() != nullptr;
  // The resolver and the data flow are both given or both null, so a rule that needs rlResolver
  // can use either without a test.
  ApplyRules({file, source.Tokens(), source.Module(), resolved ? &resolver : nullptr,
              resolved ? &dataFlow : nullptr, Config},
             collector);
}

void TKivSonarRuleEngine::ApplyRules(const TRuleContext& context, TKivSonarIssueCollector& collector) const {
  const TRuleLevel reached = context.Resolver ? rlResolver : context.Module ? rlTree : rlTokens;
  for (const auto& [id, rule] : FRegistry.Rules()) {
    const TRuleMetadata& metadata = rule->Metadata();
    const bool wanted = GlobMatch(ForwardedText, id) && !(ForwardedFlag && metadata.IsCosmetic);
    // The stricter of the two levels decides. For a file that parses but does not resolve,
    // `reached` is rlTree, so a rule with Level rlTree and Input rlResolver is skipped.
    if (wanted && std::max(metadata.Level, metadata.Input) <= reached) rule->Apply(context, collector);
  }
}

}  // namespace kivsonar
