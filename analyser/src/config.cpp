/*
 * Combines the analyser's settings and answers questions about them. Merge lays one configuration
 * over another, EffectiveDefines derives further defines from the processor and the system, and
 * the typed RuleParam functions read a rule's options with a fallback. Additions to the lists go
 * through AddUnique, which drops empty and repeated texts.
 */
#include <kivsonar/config.h>

#include <algorithm>

#include <kiv/core/numbertext.h>
#include <kiv/core/stringmap.h>

#include "words.h"

namespace kivsonar {
namespace {

struct TOsFamily {
  std::string_view Define;
  std::string_view Members;
};

constexpr TOsFamily OsFamilies[] = {
    {"UNIX", "freebsd netbsd openbsd dragonfly darwin linux android solaris aix"},
    {"BSD", "freebsd netbsd openbsd dragonfly darwin"},
    {"WINDOWS", "win32 win64 windows"},
    {"MSWINDOWS", "win32 win64 windows"},
};

void AddAll(TKivSonarStringArray& list, const TKivSonarStringArray& more) {
  for (const std::string& text : more) AddUnique(list, text);
}

}  // namespace

TKivSonarAnalysisConfig TKivSonarAnalysisConfig::Default() { return {.Cpu = "x86_64", .Os = "FreeBSD"}; }

// Lists grow, with this object's entries first, while single values of `other` win. Empty values
// and 0 mean "not set", so `other` can replace a value but not clear it.
TKivSonarAnalysisConfig TKivSonarAnalysisConfig::Merge(const TKivSonarAnalysisConfig& other) const {
  TKivSonarAnalysisConfig merged = *this;
  AddAll(merged.Files, other.Files);
  AddAll(merged.Defines, other.Defines);
  AddAll(merged.UnitDirs, other.UnitDirs);
  AddAll(merged.IncludeDirs, other.IncludeDirs);
  if (!other.Cpu.empty()) merged.Cpu = other.Cpu;
  if (!other.Os.empty()) merged.Os = other.Os;
  if (!other.UnitExtensions.empty()) merged.UnitExtensions = other.UnitExtensions;
  if (other.MaxSourceBytes != 0) merged.MaxSourceBytes = other.MaxSourceBytes;
  return merged;
}

// Cpu "aarch64" and Os "linux" add CPUAARCH64, CPU64, LINUX and UNIX after the configured defines.
TKivSonarStringArray TKivSonarAnalysisConfig::EffectiveDefines() const {
  TKivSonarStringArray defines;
  AddAll(defines, Defines);
  // Without this check an empty Cpu would define a bare "CPU"; an empty Os needs none, since
  // AddUnique drops it.
  if (!Cpu.empty()) {
    AddUnique(defines, "CPU" + kiv::UpperCase(Cpu));
    AddUnique(defines, PointerSizeForCpu(Cpu) == 8 ? "CPU64" : "CPU32");
  }
  AddUnique(defines, kiv::UpperCase(Os));
  for (const TOsFamily& family : OsFamilies) {
    if (IsOneOf(Os, family.Members)) AddUnique(defines, family.Define);
  }
  return defines;
}

// In bytes. An unlisted processor counts as 32-bit, so a new 64-bit one must be added here.
int32_t PointerSizeForCpu(std::string_view cpu) {
  return cpu.empty() || IsOneOf(cpu, "x86_64 aarch64 ppc64 ppc64le riscv64 loongarch64") ? 8 : 4;
}

// Compares exactly, so "Unix" and "UNIX" are both kept.
void AddUnique(TKivSonarStringArray& list, std::string_view text) {
  if (!text.empty() && std::ranges::find(list, text) == list.end()) list.emplace_back(text);
}

const std::string* TKivSonarConfig::RuleParam(const std::string& ruleId, const std::string& param) const {
  const auto* params = kiv::FindValue(RuleParams, ruleId);
  return params ? kiv::FindValue(*params, param) : nullptr;
}

int TKivSonarConfig::RuleParamInt(const std::string& ruleId, const std::string& param, int fallback) const {
  const std::string* value = RuleParam(ruleId, param);
  return value ? kiv::ParseIntOr(*value, fallback) : fallback;
}

// Only the exact words count: "True" or "1" gives the fallback.
bool TKivSonarConfig::RuleParamBool(const std::string& ruleId, const std::string& param,
                                    bool fallback) const {
  const std::string* value = RuleParam(ruleId, param);
  return value && (*value == "true" || *value == "false") ? *value == "true" : fallback;
}

}  // namespace kivsonar
