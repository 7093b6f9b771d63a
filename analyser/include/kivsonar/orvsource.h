// Finding the source tree of the orv compiler, so that the units of its run-time library resolve. Nothing
// here raises.

#pragma once

#include <span>

#include <kivsonar/config.h>

namespace kivsonar {

inline constexpr std::string_view COrvUnitDirTemplates[] = {"rtl/<os>", "rtl/objext", "rtl/objext/sysutils",
                                                            "rtl/objext/classes"};

inline constexpr std::string_view COrvIncludeDirTemplates[] = {"rtl/inc",  "rtl/<cpu>",  "rtl/unix",
                                                               "rtl/<os>", "rtl/objext", "rtl/<os>/<cpu>"};

inline constexpr std::string_view COrvFeatureDefines[] = {
    "ORV_HAS_FEATURE_HEAP",        "ORV_HAS_FEATURE_INITFINAL",   "ORV_HAS_FEATURE_RTTI",
    "ORV_HAS_FEATURE_CLASSES",     "ORV_HAS_FEATURE_EXCEPTIONS",  "ORV_HAS_FEATURE_EXITCODE",
    "ORV_HAS_FEATURE_ANSISTRINGS", "ORV_HAS_FEATURE_WIDESTRINGS", "ORV_HAS_FEATURE_TEXTIO",
    "ORV_HAS_FEATURE_CONSOLEIO",   "ORV_HAS_FEATURE_FILEIO",      "ORV_HAS_FEATURE_RANDOM",
    "ORV_HAS_FEATURE_VARIANTS",    "ORV_HAS_FEATURE_OBJECTS",     "ORV_HAS_FEATURE_DYNARRAYS",
    "ORV_HAS_FEATURE_THREADING",   "ORV_HAS_FEATURE_COMMANDARGS", "ORV_HAS_FEATURE_PROCESSES",
    "ORV_HAS_FEATURE_STACKCHECK",  "ORV_HAS_FEATURE_DYNLIBS",     "ORV_HAS_FEATURE_SOFTFPU",
    "ORV_HAS_FEATURE_OBJECTIVEC1", "ORV_HAS_FEATURE_RESOURCES",   "ORV_HAS_FEATURE_UNICODESTRINGS"};

inline constexpr std::string_view CWellKnownOrvSourceDirs[] = {"/usr/share/orvsrc", "/usr/local/share/orvsrc",
                                                               "/usr/lib/orv/src", "/usr/local/lib/orv/src"};

// Ends the library's defines. It is a marker, not a define: the engine removes it again.
inline constexpr std::string_view ObjExtMarker = "objext";

// An empty text or list means the default.
struct TKivSonarOrvSourceConfig {
  std::string SourceDir;  // By default the tree is searched for (see LocateOrvSourceDir).
  std::string Cpu = "x86_64";
  std::string Os = "FreeBSD";
  TKivSonarStringArray UnitDirTemplates{std::begin(COrvUnitDirTemplates), std::end(COrvUnitDirTemplates)};
  TKivSonarStringArray IncludeDirTemplates{std::begin(COrvIncludeDirTemplates),
                                           std::end(COrvIncludeDirTemplates)};
  TKivSonarStringArray FeatureDefines{std::begin(COrvFeatureDefines), std::end(COrvFeatureDefines)};

  static TKivSonarOrvSourceConfig Default() { return {}; }

  // The defines of the target, those of the features, and ObjExtMarker.
  TKivSonarStringArray RtlSourceDefines() const;

  // Sets `config` to the settings that the library is read with. Without a source tree they hold no
  // directories, the result is false and `diagnostic` says why.
  bool BuildRtlSourceConfig(TKivSonarAnalysisConfig& config, TKivSonarDiagnostic& diagnostic) const;
};

// Whether "rtl/inc/system.inc" is below the directory.
bool IsOrvSourceTree(std::string_view directory);

// The absolute path of the tree, or empty with a diagnostic. If `explicitDir` is given, only that is tried;
// otherwise $ORVDIR, $orvsrcdir and the well-known places are.
std::string LocateOrvSourceDir(std::string_view explicitDir, TKivSonarDiagnostic& diagnostic);

// Sets the two lists to those directories of the templates that exist below `root`.
void ExpandOrvSourceLayout(std::string_view root, std::string_view os, std::string_view cpu,
                           std::span<const std::string> unitTemplates,
                           std::span<const std::string> includeTemplates, TKivSonarStringArray& unitDirs,
                           TKivSonarStringArray& includeDirs);

// Replaces "<os>" and "<cpu>" with the names in lower case.
std::string ExpandTemplate(std::string_view pattern, std::string_view os, std::string_view cpu);

// The absolute path of `relative`, in which "\" may separate. Symbolic links are not resolved.
std::string JoinUnderRoot(std::string_view root, std::string_view relative);

}  // namespace kivsonar
