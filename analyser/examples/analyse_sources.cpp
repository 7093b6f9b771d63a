// Analyses the Pascal files of a project with every rule and prints a report. Run it with --help for its
// options, each of which sets one of the engine's settings.

#include <algorithm>
#include <iostream>

#include <kiv/core/files.h>
#include <kiv/core/text.h>
#include <kivsonar/engine.h>
#include <kivsonar/output/sarif.h>
#include <kivsonar/output/sonarjson.h>
#include <kivsonar/output/text.h>
#include <kivsonar/rules/all.h>

using namespace kivsonar;

namespace {

// Reads leading options, then a format name, then the files, and makes one engine run over them
// all. Options fill either the config handed to Run or the engine's own settings. The collected
// issues are classified against markers, globs and the old baseline just for the report; the new
// baseline and the exit status come from the unclassified ones.
constexpr std::string_view Usage = R"(Usage: analyse_sources [OPTION]... text|sarif|sonar FILE...
Analyses Pascal files with every rule and prints a report in the given format. Used units are looked for in
the folder of the file that uses them, in the folders of all the files and in those given with -U.

  -D NAME[=VALUE]          define NAME for {$IFDEF}, and give it a value for {$IF}
  -I FOLDER                look for included files in FOLDER as well
  -U FOLDER                look for used units in FOLDER as well
  --rtl                    read the compiler's run-time library from its source tree: the folder that
                           $ORVDIR or $orvsrcdir names, or one of the usual places
  --param RULE.NAME=VALUE  set a parameter of a rule, such as NestedGenericSpecializationDepth.maxDepth=4
  --suppress RULES:FILES   suppress the issues of the rules and files that the two globs match
  --baseline FILE          mark the issues that a baseline holds as suppressed
  --write-baseline FILE    write a baseline that holds every issue found
  --help                   print this and stop
)";

// Splits "left<separator>right", where neither may be empty.
std::pair<std::string, std::string> SplitAt(std::string_view text, char separator, std::string_view option) {
  // The first separator decides, so "R.p=a=b" split at '=' gives "R.p" and "a=b". A file glob may
  // thus hold a colon, but a rule glob may not.
  const size_t at = text.find(separator);
  if (at == 0 || at == text.npos || at + 1 == text.size())
    throw EKivSonar(kiv::Concat("The value of ", option, " lacks a part: ", text));
  return {std::string(text.substr(0, at)), std::string(text.substr(at + 1))};
}

}  // namespace

int main(int argc, char** argv) try {
  TKivSonarEngine engine;
  auto config = TKivSonarAnalysisConfig::Default();
  TKivSonarBaseline baseline;
  std::string newBaseline;

  int next = 1;
  // Moves `next` onto the value, and the loop's own step then passes it: for "-D" at 1 the value
  // is at 2 and the loop resumes at 3. A value may itself start with a dash.
  const auto valueOf = [&](std::string_view option) -> std::string_view {
    if (next + 1 >= argc) throw EKivSonar(kiv::Concat(option, " needs a value"));
    return argv[++next];
  };
  // An empty argument also ends the options, as its first character is the terminating NUL.
  // Whatever follows the format name is taken as a file, even with a dash in front.
  for (; next < argc && argv[next][0] == '-'; ++next) {
    const std::string_view option = argv[next];
    if (option == "--help") {
      std::cout << Usage;
      return 0;
    }
    if (option == "-D") {
      config.Defines.emplace_back(valueOf(option));
    } else if (option == "-I") {
      config.IncludeDirs.emplace_back(valueOf(option));
    } else if (option == "-U") {
      config.UnitDirs.emplace_back(valueOf(option));
    } else if (option == "--rtl") {
      engine.UseRtlSource = true;
    } else if (option == "--param") {
      const auto [parameter, value] = SplitAt(valueOf(option), '=', option);
      const auto [rule, name] = SplitAt(parameter, '.', option);
      engine.SetRuleParam(rule, name, value);
    } else if (option == "--suppress") {
      const auto [rules, files] = SplitAt(valueOf(option), ':', option);
      engine.AddSuppression({rules, files});
    } else if (option == "--baseline") {
      // Loading replaces the entries, so of several baselines the last one counts, whereas -D, -I
      // and -U add up.
      std::string error;
      if (!baseline.LoadFromFile(valueOf(option), error)) throw EKivSonar(error);
    } else if (option == "--write-baseline") {
      newBaseline = valueOf(option);
    } else {
      throw EKivSonar(kiv::Concat("Unknown option ", option, "; --help lists them"));
    }
  }

  // With no argument left the name is empty, which matches no format and so ends in the usage
  // error below.
  const std::string_view name = next < argc ? argv[next++] : "";
  const auto format = name == "text"    ? FormatText
                      : name == "sarif" ? FormatSarif
                      : name == "sonar" ? FormatSonarJson
                                        : nullptr;
  if (!format || next == argc) throw EKivSonar("Usage: analyse_sources [OPTION]... text|sarif|sonar FILE...");
  config.Files.assign(argv + next, argv + argc);
  // These folders follow those given with -U. "a/x.pas" and "a/y.pas" add "a" once; a bare "x.pas"
  // needs the ".", since AddUnique ignores an empty text.
  for (const std::string& file : config.Files) {
    const std::string_view folder = kiv::ExtractFileDir(file);
    AddUnique(config.UnitDirs, folder.empty() ? "." : folder);
  }

  TKivSonarSuppressionMap markers;
  TKivSonarIssueCollector collector;
  engine.SuppressionMap = &markers;
  engine.Run(config, collector);
  const TKivSonarIssueArray issues =
      ClassifySuppressions(collector.Issues(), &markers, engine.Config.Suppressions, baseline);
  std::cout << format(issues) << std::endl;

  // The std::endl above has flushed the stream, so a failed write shows here, before any baseline
  // is written.
  if (!std::cout) throw EKivSonar("Cannot write the report");
  if (!newBaseline.empty())
    kiv::WriteFile(newBaseline, TKivSonarBaseline::FromIssues(collector.Issues()).ToJSON());

  // The report says which of the files could not be read; the run has then failed.
  const auto isMissing = [&](const TKivSonarIssue& issue) {
    // Only a path exactly as given on the command line counts. Other issues, such as a ParseError,
    // leave the status at 0.
    return issue.RuleId == "FileNotFound" &&
           std::ranges::find(config.Files, issue.File) != config.Files.end();
  };
  return std::ranges::any_of(collector.Issues(), isMissing) ? 1 : 0;
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
