/*
 * Finds an ORV source tree and derives the config for its run-time library: the defines, and those
 * unit and include folders that exist for the target. BuildRtlSourceConfig drives this, from the
 * target's defaults through the search for the tree to the expansion of the folder templates. If
 * no tree is found, it returns false with a diagnostic, and the defines are set but the folder
 * lists are empty.
 */
#include <kivsonar/orvsource.h>

#include <cstdlib>

#include <kiv/core/files.h>
#include <kiv/core/text.h>

#include "paths.h"

namespace kivsonar {
namespace {

// A list with entries replaces the fallback; the two are not combined.
TKivSonarStringArray NonEmptyOr(const TKivSonarStringArray& list,
                                std::span<const std::string_view> fallback) {
  return list.empty() ? TKivSonarStringArray(fallback.begin(), fallback.end()) : list;
}

TKivSonarAnalysisConfig TargetOf(const TKivSonarOrvSourceConfig& source) {
  return TKivSonarAnalysisConfig::Default().Merge({.Cpu = source.Cpu, .Os = source.Os});
}

// The order is the precedence, since the first valid tree wins. A variable set to an empty string
// is passed over by IsOrvSourceTree.
TKivSonarStringArray PlacesToSearch() {
  TKivSonarStringArray places;
  for (const char* variable : {"ORVDIR", "orvsrcdir"}) {
    if (const char* value = std::getenv(variable)) AddUnique(places, value);
  }
  for (const std::string_view place : CWellKnownOrvSourceDirs) AddUnique(places, place);
  return places;
}

}  // namespace

TKivSonarStringArray TKivSonarOrvSourceConfig::RtlSourceDefines() const {
  TKivSonarStringArray defines = TargetOf(*this).EffectiveDefines();
  for (const std::string& feature : NonEmptyOr(FeatureDefines, COrvFeatureDefines))
    AddUnique(defines, feature);
  AddUnique(defines, ObjExtMarker);
  return defines;
}

bool TKivSonarOrvSourceConfig::BuildRtlSourceConfig(TKivSonarAnalysisConfig& config,
                                                    TKivSonarDiagnostic& diagnostic) const {
  config = TargetOf(*this);
  config.Defines = RtlSourceDefines();
  const std::string root = LocateOrvSourceDir(SourceDir, diagnostic);
  // The target comes from config, where it has been merged with the defaults, and not from this
  // object's own Os and Cpu.
  ExpandOrvSourceLayout(root, config.Os, config.Cpu, NonEmptyOr(UnitDirTemplates, COrvUnitDirTemplates),
                        NonEmptyOr(IncludeDirTemplates, COrvIncludeDirTemplates), config.UnitDirs,
                        config.IncludeDirs);
  return !root.empty();
}

bool IsOrvSourceTree(std::string_view directory) {
  // An empty directory must be refused first, as JoinUnderRoot would turn it into "/".
  return !directory.empty() && kiv::FileExists(JoinUnderRoot(directory, "rtl/inc/system.inc"));
}

std::string LocateOrvSourceDir(std::string_view explicitDir, TKivSonarDiagnostic& diagnostic) {
  diagnostic = {};
  // A configured folder is binding: if it is no source tree, the search ends here and does not
  // fall back on another tree.
  if (!explicitDir.empty()) {
    if (IsOrvSourceTree(explicitDir)) return AbsolutePath(explicitDir);
    diagnostic.File = explicitDir;
    diagnostic.Message =
        kiv::Concat("configured ORV source dir is not a valid ORV source tree: ", explicitDir);
    return {};
  }
  for (const std::string& place : PlacesToSearch()) {
    if (IsOrvSourceTree(place)) return AbsolutePath(place);
  }
  diagnostic.Message =
      "could not locate an ORV source tree (no override, $ORVDIR/$orvsrcdir, or well-known location matched)";
  return {};
}

void ExpandOrvSourceLayout(std::string_view root, std::string_view os, std::string_view cpu,
                           std::span<const std::string> unitTemplates,
                           std::span<const std::string> includeTemplates, TKivSonarStringArray& unitDirs,
                           TKivSonarStringArray& includeDirs) {
  const auto existing = [&](std::span<const std::string> templates) {
    TKivSonarStringArray directories;
    if (root.empty()) return directories;
    for (const std::string& pattern : templates) {
      const std::string directory = JoinUnderRoot(root, ExpandTemplate(pattern, os, cpu));
      if (kiv::DirectoryExists(directory)) AddUnique(directories, directory);
    }
    return directories;
  };
  unitDirs = existing(unitTemplates);
  includeDirs = existing(includeTemplates);
}

std::string ExpandTemplate(std::string_view pattern, std::string_view os, std::string_view cpu) {
  // For "Linux" and "X86_64", "rtl/<os>/<cpu>" becomes "rtl/linux/x86_64".
  return kiv::ReplaceAll(kiv::ReplaceAll(pattern, "<os>", kiv::LowerCase(os)), "<cpu>", kiv::LowerCase(cpu));
}

std::string JoinUnderRoot(std::string_view root, std::string_view relative) {
  return AbsolutePath(
      kiv::Concat(root, root.ends_with('/') ? "" : "/", kiv::ReplaceAll(relative, "\\", "/")));
}

}  // namespace kivsonar
