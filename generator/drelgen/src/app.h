#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kivcodegen/generator.h>
#include <trevi/json.h>
#include <trevi/output.h>

#include "collisions.h"
#include "options.h"

namespace drelgen {

// One run of the program: from a Discovery document, through OpenAPI, to Pascal units.
class TDrelgenApp {
 public:
  // Everything that the program says, errors too, goes to `output`.
  explicit TDrelgenApp(std::ostream& output);
  TDrelgenApp(const TDrelgenApp&) = delete;
  TDrelgenApp& operator=(const TDrelgenApp&) = delete;

  // Takes the arguments after the program's name and returns the exit code, 0 or 1.
  int Run(std::span<const std::string> arguments);

 private:
  void RunGenerator();
  void Configure();
  void LoadList(kiv::TStrings& list, const std::string& fileName, std::string_view title);

  // Empty if only the service map is to be written.
  std::optional<kivcodegen::TOpenAPI> ReadOpenAPI(kiv::TStringList& serviceMap, trevi::TOutputFiles& files);
  trevi::TJsonObject LoadDiscovery();
  trevi::TJsonObject ReadDiscoveryFile();
  trevi::TServiceEntry FindServiceEntry();
  trevi::TJsonObject ConvertToOpenAPI(trevi::TDiscoveryDocument&& discovery);
  kiv::TStringList GetServiceMap(const trevi::TJsonObject& openApi);
  std::string OpenAPIFileName() const;
  std::vector<TOutput> Inputs() const;
  std::vector<TOutput> PlannedOutputs() const;
  void WriteOpenAPIFile(const trevi::TJsonObject& openApi, trevi::TOutputFiles& files);
  std::unique_ptr<kivcodegen::TApiModel> GeneratePascal(const kivcodegen::TOpenAPI& api,
                                                        const kiv::TStrings& serviceMap,
                                                        trevi::TOutputFiles& files);
  void GenerateCompatUnit(const kivcodegen::TApiModel& model, trevi::TOutputFiles& files);

  void WriteLogLine(kivcodegen::TEventType type, std::string_view message);
  void Info(const auto&... message);

  std::ostream& FOutput;
  TOptions FOptions;
  kivcodegen::TUnitGenerator FGenerator;
};

}  // namespace drelgen
