/*
 * Runs an analysis: the settings are checked, the files sorted and parsed into one project index,
 * and each file is then handed to a rule engine that consults this index. Rule parameters and
 * suppressions are checked against the registry before they are stored in Config. With
 * UseRtlSource, the parsing options are first merged with those of the ORV run-time library.
 */
#include <kivsonar/engine.h>

#include <algorithm>
#include <span>

#include <kiv/core/format.h>
#include <kiv/core/text.h>

#include <kivsonar/orvsource.h>

namespace kivsonar {
namespace {

// Builds the library's config for the given target, then clears its Cpu and Os so that only its
// other settings enter the merge.
TKivSonarAnalysisConfig WithRunTimeLibrary(const TKivSonarAnalysisConfig& config) {
  TKivSonarAnalysisConfig library;
  TKivSonarDiagnostic ignored;  // Without the tree, the library's units are missing like any other.
  TKivSonarOrvSourceConfig{.Cpu = config.Cpu, .Os = config.Os}.BuildRtlSourceConfig(library, ignored);
  library.Cpu.clear();
  library.Os.clear();
  return config.Merge(library);
}

TSourceOptions OptionsFor(const TKivSonarAnalysisConfig& given, bool useRtlSource) {
  const TKivSonarAnalysisConfig config = useRtlSource ? WithRunTimeLibrary(given) : given;
  // ObjExtMarker, which the library's config adds to the defines, is taken out again here.
  return {.UnitExtensions = config.UnitExtensions,
          .Defines = useRtlSource ? StripObjExtMarker(config.EffectiveDefines()) : config.EffectiveDefines(),
          .UnitDirs = config.UnitDirs,
          .IncludeDirs = config.IncludeDirs,
          .UseRtlSource = useRtlSource,
          .PointerSize = useRtlSource ? PointerSizeForCpu(config.Cpu) : 0,
          .MaxSourceBytes = config.MaxSourceBytes};
}

// Each is NAME or NAME=VALUE.
void CheckDefines(std::span<const std::string> defines) {
  for (const std::string& define : defines) {
    // Without a '=' find gives npos and the whole text is the name. "WIDTH=4" gives "WIDTH" and
    // passes, while "=4" gives an empty name and "4X" starts with a digit, so both raise.
    const std::string_view name = kiv::Trim(std::string_view(define).substr(0, define.find('=')));
    const bool isName = !name.empty() && !kiv::IsAsciiDigit(name[0]) &&
                        std::ranges::all_of(name, [](char c) { return kiv::IsAsciiAlnum(c) || c == '_'; });
    if (!isName) throw EKivSonar(kiv::Format("The define \"%s\" does not start with a name", define));
  }
}

}  // namespace

void TKivSonarEngine::SetRuleParam(std::string_view ruleId, std::string_view name, std::string_view value) {
  CheckRuleParam(FRegistry, ruleId, name, value);
  Config.RuleParams[std::string(ruleId)][std::string(name)] = value;
}

void TKivSonarEngine::AddSuppression(TKivSonarSuppressionGlob glob) {
  CheckSuppression(FRegistry, glob);
  Config.Suppressions.push_back(std::move(glob));
}

void TKivSonarEngine::Run(const TKivSonarAnalysisConfig& config, TKivSonarIssueCollector& collector) const {
  CheckConfig(FRegistry, Config);
  CheckDefines(config.Defines);
  TKivSonarStringArray files = config.Files;
  SortFiles(files);
  // All files are indexed before the first rule runs, so a file can be judged with knowledge of
  // those that sort after it. The rule engine gets a bare pointer, so the index must outlive it.
  const std::unique_ptr<TKivSonarProjectIndex> index =
      BuildProjectIndex(files, OptionsFor(config, UseRtlSource));

  TKivSonarRuleEngine rules(FRegistry);
  rules.Config = Config;
  rules.SuppressionMap = SuppressionMap;
  rules.ProjectIndex = index.get();
  rules.ForwardedFlag = ForwardedFlag;
  rules.ForwardedText = ForwardedText;

  // This copy serves the whole run, even if a handler assigns OnProgress meanwhile.
  const TKivSonarProgressEvent onProgress = OnProgress;
  for (int32_t position = 0; const std::string& file : files) {
    bool proceed = true;
    if (onProgress) onProgress(file, ++position, static_cast<int32_t>(files.size()), proceed);
    // Stopping takes nothing back: issues already collected stay in the collector.
    if (!proceed) return;
    rules.Analyze(file, index->Options(), collector);
  }
}

void SortFiles(TKivSonarStringArray& files) { std::ranges::sort(files); }

TKivSonarStringArray StripObjExtMarker(TKivSonarStringArray defines) {
  std::erase_if(defines, [](const std::string& define) { return kiv::SameText(define, ObjExtMarker); });
  return defines;
}

std::unique_ptr<TKivSonarProjectIndex> BuildProjectIndex(std::span<const std::string> files,
                                                         const TSourceOptions& options) {
  auto index = std::make_unique<TKivSonarProjectIndex>(options);
  for (const std::string& file : files) {
    TKivSonarSourceFile source;
    source.Analyze(file, options);
    // A file that yields no module is still entered in the index, marked as unparseable, instead
    // of being dropped.
    if (source.Module()) {
      index->AddModule(std::move(source));
    } else {
      index->MarkUnparseable(std::move(source));
    }
  }
  return index;
}

}  // namespace kivsonar
