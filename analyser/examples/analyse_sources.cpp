// Analyses Pascal files with every rule and prints a report. Units are looked for in the files' folders.
//
//   analyse_sources text|sarif|sonar FILE...

#include <iostream>

#include <kiv/core/files.h>
#include <kivsonar/engine.h>
#include <kivsonar/output/sarif.h>
#include <kivsonar/output/sonarjson.h>
#include <kivsonar/output/text.h>
#include <kivsonar/rules/all.h>

using namespace kivsonar;

int main(int argc, char** argv) try {
  const std::string_view name = argc > 2 ? argv[1] : "";
  const auto format = name == "text"    ? FormatText
                      : name == "sarif" ? FormatSarif
                      : name == "sonar" ? FormatSonarJson
                                        : nullptr;
  if (!format) throw EKivSonar("Usage: analyse_sources text|sarif|sonar FILE...");

  auto config = TKivSonarAnalysisConfig::Default();
  config.Files.assign(argv + 2, argv + argc);
  for (const std::string& file : config.Files) {
    const std::string_view folder = kiv::ExtractFileDir(file);
    AddUnique(config.UnitDirs, folder.empty() ? "." : folder);
  }

  TKivSonarSuppressionMap markers;
  TKivSonarIssueCollector collector;
  TKivSonarEngine engine;
  engine.SuppressionMap = &markers;
  engine.Run(config, collector);
  std::cout << format(ClassifySuppressions(collector.Issues(), &markers)) << std::endl;

  if (!std::cout) throw EKivSonar("Cannot write the report");
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
