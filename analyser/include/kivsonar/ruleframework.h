// Rules, their registry, and running them over one file. Registries are filled at start-up and not locked.

#pragma once

#include <limits>
#include <map>
#include <memory>
#include <optional>

#include <kivsonar/config.h>
#include <kivsonar/dataflow.h>
#include <kivsonar/issues.h>
#include <kivsonar/messages.h>
#include <kivsonar/resolver.h>

namespace kivsonar {

// How far a file has to be understood.
enum TRuleLevel : uint8_t { rlTokens = 1, rlTree, rlResolver };

enum TRuleParamKind : uint8_t { pkInteger, pkBoolean };

struct TRuleParam {
  std::string Name;
  TRuleParamKind Kind = pkInteger;
  std::optional<int> Default;
  int Min = 0;  // The values that an integer may take.
  int Max = std::numeric_limits<int>::max();
};

struct TRuleMetadata {
  std::string Id;
  TRuleLevel Level = rlTokens;  // What the rule reasons about.
  TRuleLevel Input = rlTokens;  // What it reads to do so. It runs only where both are there.
  TKivSonarSeverity Severity = sevInfo;
  TKivSonarIssueType IssueType = itCodeSmell;
  TKivSonarTier Tier = tiHeuristic;
  bool IsCosmetic = false;  // It is only about how code reads.
  std::string MessageKey;
  std::string Description;
  std::vector<TRuleParam> Params;

  // An empty key means MessageKeyOf(id).
  static TRuleMetadata Make(std::string_view id, TRuleLevel level, TRuleLevel input,
                            TKivSonarSeverity severity, TKivSonarIssueType issueType, TKivSonarTier tier,
                            bool isCosmetic = false, std::string_view messageKey = {});

  TRuleMetadata& WithDescription(std::string_view text);
  TRuleMetadata& AddParam(std::string_view name, TRuleParamKind kind, std::optional<int> fallback = {},
                          int min = 0, int max = std::numeric_limits<int>::max());
};

// What a rule sees of a file. The pointers are null beyond the level that the file reached.
struct TRuleContext {
  std::string File;
  std::span<const TKivSonarToken> Tokens;
  const TNode* Module = nullptr;
  const TKivSonarResolver* Resolver = nullptr;
  TKivSonarDataFlow* DataFlow = nullptr;  // Shared, so that it runs once for all rules.
  const TKivSonarConfig& Config;
};

class TRuleBase {
 public:
  explicit TRuleBase(TRuleMetadata metadata) : FMetadata(std::move(metadata)) {}
  virtual ~TRuleBase() = default;

  const TRuleMetadata& Metadata() const { return FMetadata; }

  virtual void Apply(const TRuleContext& context, TKivSonarIssueCollector& collector) const = 0;

 protected:
  // Adds an issue of this rule. Its snippet, which makes its fingerprint, should not depend on its position.
  void EmitAt(const TRuleContext& context, TKivSonarIssueCollector& collector, int32_t line, int32_t column,
              TKivSonarStringArray args, std::string_view snippet) const;

  // Adds one at the element's first token, with the name as its snippet and first argument.
  void EmitNamed(const TRuleContext& context, TKivSonarIssueCollector& collector, const TNode& element,
                 std::string_view name, TKivSonarStringArray moreArgs = {}) const;

 private:
  TRuleMetadata FMetadata;
};

class TRuleRegistry {
 public:
  // The registry that including a header of <kivsonar/rules/> fills.
  static TRuleRegistry& Default();

  // Raises EKivSonar if the id is taken.
  void Add(std::unique_ptr<TRuleBase> rule);

  // By id, which is also the order in which they run.
  const std::map<std::string, std::unique_ptr<TRuleBase>>& Rules() const { return FRules; }

 private:
  std::map<std::string, std::unique_ptr<TRuleBase>> FRules;
};

// These raise EKivSonar, saying what is wrong, unless the rule is registered and declares the parameter (the
// case of both counts), and the value is a decimal integer in the parameter's range or "true" or "false".
void CheckRuleParam(const TRuleRegistry& registry, std::string_view ruleId, std::string_view name,
                    std::string_view value);
// Unless the rule glob matches a registered rule or a diagnostic such as "ParseError".
void CheckSuppression(const TRuleRegistry& registry, const TKivSonarSuppressionGlob& glob);
// Each parameter and suppression of the settings.
void CheckConfig(const TRuleRegistry& registry, const TKivSonarConfig& config);

// Adds a rule to the default registry and, if it is given, registers the text of its message.
void RegisterRule(std::unique_ptr<TRuleBase> rule, std::string_view message = {});

class TKivSonarRuleEngine {
 public:
  // The registry must outlive the engine.
  explicit TKivSonarRuleEngine(const TRuleRegistry& registry = TRuleRegistry::Default())
      : FRegistry(registry) {}

  TKivSonarConfig Config;
  TKivSonarSuppressionMap* SuppressionMap = nullptr;  // Receives each file's markers.
  TKivSonarProjectIndex* ProjectIndex = nullptr;      // Spares parsing, if its options are those of the call.
  bool ForwardedFlag = false;                         // Leaves out the cosmetic rules.
  std::string ForwardedText;  // A glob for the ids of the rules to run; empty for all.

  // Collects the file's diagnostic, if it has one, and what the rules find at the levels that it reaches.
  // Raises EKivSonar if Config does not pass CheckConfig.
  void Analyze(const std::string& file, const TSourceOptions& options,
               TKivSonarIssueCollector& collector) const;

 private:
  void ApplyRules(const TRuleContext& context, TKivSonarIssueCollector& collector) const;

  const TRuleRegistry& FRegistry;
};

}  // namespace kivsonar
