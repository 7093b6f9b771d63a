// Runs the rules over the files of a project. Include <kivsonar/rules/all.h>, or some of its parts, as well.

#pragma once

#include <functional>

#include <kivsonar/ruleframework.h>

namespace kivsonar {

// Is called before each file, whose index counts from 1. Clearing `proceed` ends the run before that file.
using TKivSonarProgressEvent =
    std::function<void(const std::string& file, int32_t index, int32_t total, bool& proceed)>;

// An engine may run any number of times, on one thread at a time.
class TKivSonarEngine {
 public:
  // The registry must outlive the engine.
  explicit TKivSonarEngine(const TRuleRegistry& registry = TRuleRegistry::Default()) : FRegistry(registry) {}

  // Reads the run-time library from the compiler's source tree, if that is found (see orvsource.h).
  bool UseRtlSource = false;

  TKivSonarProgressEvent OnProgress;

  // TKivSonarRuleEngine describes these. Run refuses settings that CheckConfig refuses.
  TKivSonarConfig Config;

  // Set a parameter or add a suppression, after the checks of CheckRuleParam and CheckSuppression.
  void SetRuleParam(std::string_view ruleId, std::string_view name, std::string_view value);
  void AddSuppression(TKivSonarSuppressionGlob glob);
  TKivSonarSuppressionMap* SuppressionMap = nullptr;
  bool ForwardedFlag = false;
  std::string ForwardedText;

  // Analyses the files in the order of their paths' bytes. A file that cannot be read, parsed or resolved
  // gives an issue that says so, and the run goes on. What a rule or the callback raises ends it. Raises
  // EKivSonar, before any file is read, for a define of the config that does not start with a name.
  void Run(const TKivSonarAnalysisConfig& config, TKivSonarIssueCollector& collector) const;

 private:
  const TRuleRegistry& FRegistry;
};

void SortFiles(TKivSonarStringArray& files);

// The defines without ObjExtMarker, in whatever case.
TKivSonarStringArray StripObjExtMarker(TKivSonarStringArray defines);

// Parses each of the files.
std::unique_ptr<TKivSonarProjectIndex> BuildProjectIndex(std::span<const std::string> files,
                                                         const TSourceOptions& options);

}  // namespace kivsonar
