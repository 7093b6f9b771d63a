// The settings: what to analyse and how to read it, and what the rules make of it.

#pragma once

#include <map>

#include <kivsonar/types.h>

namespace kivsonar {

struct TKivSonarAnalysisConfig {
  TKivSonarStringArray Files;
  TKivSonarStringArray Defines;  // "NAME", or "NAME=12" for use in {$IF}.
  TKivSonarStringArray UnitDirs;
  TKivSonarStringArray IncludeDirs;
  std::string Cpu;
  std::string Os;
  std::string UnitExtensions;  // Of the files that used units are in, such as ".pas;.pp", which empty means.
  int32_t MaxSourceBytes = 0;  // For one file with all that it includes; 0 means DefaultMaxSourceBytes.

  // No files, for FreeBSD on x86_64.
  static TKivSonarAnalysisConfig Default();

  // These settings, with the list entries of `other` that they lack, and with its other values where set.
  [[nodiscard]] TKivSonarAnalysisConfig Merge(const TKivSonarAnalysisConfig& other) const;

  // Defines, then those of the target: CPU<NAME>, CPU32 or CPU64, the name of the OS, and its families.
  TKivSonarStringArray EffectiveDefines() const;
};

// 8 for an empty name and for the 64-bit processors that are known by name, else 4.
int32_t PointerSizeForCpu(std::string_view cpu);

// Appends the text unless it is empty or already there.
void AddUnique(TKivSonarStringArray& list, std::string_view text);

// Suppresses the issues whose rule and file both match (see GlobMatch).
struct TKivSonarSuppressionGlob {
  std::string RuleGlob;
  std::string FileGlob;
};
using TKivSonarSuppressionGlobArray = std::vector<TKivSonarSuppressionGlob>;

struct TKivSonarConfig {
  std::map<std::string, std::map<std::string, std::string>> RuleParams;  // By rule, then by name.
  TKivSonarSuppressionGlobArray Suppressions;

  // The value of a rule's parameter, or `fallback` if it is not set or not an integer.
  int RuleParamInt(const std::string& ruleId, const std::string& param, int fallback) const;
  // The value of a rule's parameter, or `fallback` if it is neither "true" nor "false".
  bool RuleParamBool(const std::string& ruleId, const std::string& param, bool fallback) const;

 private:
  const std::string* RuleParam(const std::string& ruleId, const std::string& param) const;
};

}  // namespace kivsonar
