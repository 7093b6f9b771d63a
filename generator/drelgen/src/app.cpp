/*
 * Runs the program from its arguments to the written units. Options become settings, a Discovery
 * document is read from a file or fetched, converted to OpenAPI and handed to the code generator.
 * FOptions and the generator's settings are the state that the steps share, so Configure must come
 * before whatever reads the settings. The generated files gather in one TOutputFiles and are
 * committed together at the end, whereas a run for the service map alone stops early and writes
 * just that. Errors travel as exceptions to Run, which prints them and returns 1.
 */
#include "app.h"

#include <kiv/core/files.h>
#include <trevi/config.h>
#include <trevi/generate.h>
#include <trevi/http.h>
#include <trevi/logging.h>
#include <trevi/main.h>
#include <trevi/parser.h>
#include <trevi/servicemap.h>
#include <trevix/compat/generator.h>

#include "aliases.h"
#include "collisions.h"
#include "formats.h"
#include "inputs.h"
#include "references.h"

namespace drelgen {
namespace {

using kiv::Format;
using trevi::TJsonObject;

// Ends the run; its message is the whole line to print.
class ERunFailed : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

// The result of `fetch`, which reads from `url`; if that fails, so does the run, with `message`, the URL and
// the cause, such as the status.
template <class TFetch>
auto FetchOrFail(TFetch fetch, const char* message, std::string_view url) try {
  // Only kiv::EError is reworded here; other exceptions reach Run as they are.
  return fetch();
} catch (const kiv::EError& error) {
  throw ERunFailed(Format("%s from %s: %s", message, url, error.what()));
}

// The code generator's reading of the document, which lets each batch of paths go once it is read.
kivcodegen::TOpenAPI ReadInBatches(TJsonObject&& openApi) {
  constexpr size_t BatchSize = 1024;
  // The paths are taken out first, so that this reading covers the rest of the document, which can
  // then be freed before the first operation is made.
  kiv::TJsonValue paths = std::move(openApi["paths"]);
  kivcodegen::TOpenAPI api = kivcodegen::TOpenAPIReader::Read(openApi);
  openApi = {};
  TJsonObject* all = paths.if_object();
  if (all == nullptr) return api;
  size_t operations = 0;
  // Counts the members of each path item, which is only an estimate. Reserving keeps the vector
  // from growing step by step, when the old and the new storage would exist side by side.
  for (const auto& item : *all) operations += item.value().is_object() ? item.value().get_object().size() : 0;
  api.Operations.reserve(operations);

  TJsonObject batch;
  const auto read = [&] {
    TJsonObject document;
    document["paths"] = std::move(batch);
    // The loop runs over a member of the temporary that Read returns, and that keeps the temporary
    // alive until the loop ends.
    for (kivcodegen::TOperation& operation : kivcodegen::TOpenAPIReader::Read(document).Operations)
      api.Operations.push_back(std::move(operation));
    // The batch was moved from, so it is set to a known empty state: the loop below goes on
    // filling it and compares its size.
    batch = {};
  };
  for (auto& item : *all) {
    // Moving the value leaves only the key behind, so a path's content is freed with its batch and
    // not at the end.
    batch[item.key()] = std::move(item.value());
    if (batch.size() == BatchSize) read();
  }
  // Reads what is left: 2,500 paths make two batches of 1,024 and this one of 452. After an exact
  // multiple the batch is empty.
  read();
  return api;
}

}  // namespace

TDrelgenApp::TDrelgenApp(std::ostream& output) : FOutput(output) {
  // The callback holds a pointer to this object, which therefore must stay in place for as long as
  // the generator may log.
  FGenerator.Settings.OnLog = std::bind_front(&TDrelgenApp::WriteLogLine, this);
}

void TDrelgenApp::WriteLogLine(kivcodegen::TEventType type, std::string_view message) {
  // The quiet option holds back information only; other events are still printed. Messages can
  // quote text from a document, so control characters are escaped before they reach a terminal.
  if (type != kivcodegen::etInfo || !FOptions.Quiet) FOutput << trevi::EscapeControls(message) << std::endl;
}

void TDrelgenApp::Info(const auto&... message) {
  WriteLogLine(kivcodegen::etInfo, trevi::LogMessage(message...));
}

int TDrelgenApp::Run(std::span<const std::string> arguments) {
  try {
    FOptions = ParseOptions(arguments);
    if (FOptions.Help || FOptions.Version) {
      // Help wins if both are asked for.
      FOutput << (FOptions.Help ? UsageText : VersionText) << std::endl;
    } else {
      RunGenerator();
    }
    return 0;
  } catch (const EOptionError& error) {
    FOutput << "Error: " << error.what() << "\nUse --help for usage information" << std::endl;
  } catch (const ERunFailed& error) {
    // Printed without a prefix, since the message is already the whole line. This handler has to
    // stand before the one for std::exception, which would catch ERunFailed too and print "Error:
    // Error: ..." for some messages.
    FOutput << trevi::EscapeControls(error.what()) << std::endl;
  } catch (const std::exception& error) {
    FOutput << "Error: " << trevi::EscapeControls(error.what()) << std::endl;
  }
  return 1;
}

void TDrelgenApp::RunGenerator() {
  // The checks below take the names of the units from the settings, so these are filled first. The
  // checks in turn come before any loading, so that a wrong command line does not cost a download.
  Configure();
  if (FOptions.Service.empty() && FOptions.InputFile.empty())
    throw ERunFailed("Error: Either --service or --file must be specified");
  if (FOptions.Output.empty() && FOptions.WriteMapFile.empty()) {
    throw ERunFailed("Error: --output is required (unless using --write-map)");
  }
  if (FOptions.WriteMapFile.empty()) {
    FGenerator.Settings.CheckBaseOutputFileName();
    CheckOutputsApart(PlannedOutputs());
    CheckInputsKept(Inputs(), PlannedOutputs());
  } else {
    // A run for the service map writes no unit, so the map is the only output to hold against the
    // inputs.
    CheckInputsKept(Inputs(), {{{"the service map", FOptions.WriteMapFile}}});
  }

  // Nothing is written unless everything can be.
  trevi::TOutputFiles files;
  kiv::TStringList serviceMap;
  const std::optional<kivcodegen::TOpenAPI> api = ReadOpenAPI(serviceMap, files);
  // No document means that only the service map was wanted. It is written directly and not through
  // `files`, which is dropped without a commit.
  if (!api) {
    trevi::WriteServiceMapToFile(serviceMap, FOptions.WriteMapFile, FOptions.Service);
    return Info("Service map written to: %s", FOptions.WriteMapFile);
  }
  const std::unique_ptr<kivcodegen::TApiModel> model = GeneratePascal(*api, serviceMap, files);
  if (!FOptions.CompatUnitFile.empty()) GenerateCompatUnit(*model, files);
  // Everything before this may throw, and then the gathered files are not written.
  files.Commit();
  Info("Done.");
}

// The documents are the largest part of a run, so each goes as soon as the next is made from it.
std::optional<kivcodegen::TOpenAPI> TDrelgenApp::ReadOpenAPI(kiv::TStringList& serviceMap,
                                                             trevi::TOutputFiles& files) {
  TItemFormats formats;
  // The lambda is called on the spot, so that the raw JSON is freed when it returns, before the
  // conversion starts. What it returns may therefore not point into that JSON.
  TJsonObject openApi = ConvertToOpenAPI([&] {
    const TJsonObject discovery = LoadDiscovery();
    CheckReferences(discovery);
    // Taken from the raw document and kept outside the lambda, because AddItemFormats needs them
    // once the OpenAPI document exists.
    formats = CollectItemFormats(discovery);
    return trevi::ParseDiscoveryDocument(&discovery);
  }());
  serviceMap = GetServiceMap(openApi);
  // Leaves before the OpenAPI file is written, so a run for the service map does not produce one
  // even if asked to.
  if (!FOptions.WriteMapFile.empty()) return std::nullopt;
  // Written before the two changes below, which are meant for the code generator and so do not
  // show in the file.
  if (FOptions.KeepOpenAPI || !FOptions.OpenAPIFile.empty()) WriteOpenAPIFile(openApi, files);
  AddItemFormats(formats, openApi);
  openApi.erase("x-stackQL-resources");  // Often a quarter of the document, which the code generator ignores.
  return ReadInBatches(std::move(openApi));
}

void TDrelgenApp::Configure() {
  kivcodegen::TGeneratorSettings& settings = FGenerator.Settings;
  // The file is loaded first so that the options win. The assignments that follow overwrite its
  // values even where an option was not given.
  if (!FOptions.ConfigFile.empty()) settings.Load(ReadInputSettings(FOptions.ConfigFile));
  settings.BaseOutputFileName = FOptions.Output;
  // The client is the default: without either option only the client is generated, with the server
  // option alone only the server, and with both options both.
  settings.GenerateClient = FOptions.Client || !FOptions.Server;
  settings.GenerateServer = FOptions.Server;
  settings.DelphiCode = FOptions.Delphi;
  settings.UseEnums = FOptions.Enumerated;
  settings.AsyncCalls = FOptions.Async;
  // This option and the next can only switch something on; without them the value from the
  // settings file stays.
  if (FOptions.LocalTime) settings.ConvertUTC = true;
  if (FOptions.QualifyTypes) settings.ReservedTypeMode = kivcodegen::rtmQualify;
  LoadList(settings.ReservedTypes, FOptions.ReservedTypesFile, "Reserved types");
  LoadList(settings.TypeAliases, FOptions.TypeAliasesFile, "Type aliases");
}

void TDrelgenApp::LoadList(kiv::TStrings& list, const std::string& fileName, std::string_view title) {
  if (fileName.empty()) return;
  // A list is optional, but one that was named has to exist. The service map and the UUID map
  // differ: a missing file is no error for them.
  if (!kiv::FileExists(fileName)) throw ERunFailed(Format("Error: %s file not found: %s", title, fileName));
  Info("Loading %s from: %s", kiv::LowerCase(title), fileName);
  LoadInputLines(list, fileName);
}

TJsonObject TDrelgenApp::LoadDiscovery() {
  // A file wins over a service if both are given, and then nothing is fetched for the document.
  if (!FOptions.InputFile.empty()) return ReadDiscoveryFile();
  const trevi::TServiceEntry entry = FindServiceEntry();
  const std::string& url = entry.DiscoveryRestUrl;
  if (url.empty())
    throw ERunFailed(
        trevi::EscapeControls(kiv::Concat("No discovery URL for service ", entry.Name, " ", entry.Version)));
  Info("Fetching discovery document from: %s", url);
  return FetchOrFail([&] { return trevi::HttpGetJSONObject(url); }, "Failed to fetch discovery document",
                     url);
}

TJsonObject TDrelgenApp::ReadDiscoveryFile() try {
  Info("Loading discovery document from: %s", FOptions.InputFile);
  std::optional<kiv::TJsonValue> value = kiv::ParseJson(ReadInputFile(FOptions.InputFile));
  // An ERunFailed thrown here is not a kiv::EError, so it passes the handler below without getting
  // a second message around it.
  if (!value || !value->is_object())
    throw ERunFailed(Format("File %s does not contain a JSON object", FOptions.InputFile));
  return std::move(value->get_object());
} catch (const kiv::EError& error) {
  throw ERunFailed(Format("Failed to load file %s: %s", FOptions.InputFile, error.what()));
}

trevi::TServiceEntry TDrelgenApp::FindServiceEntry() {
  constexpr const char* NoList = "Failed to fetch service list";
  Info("Fetching service list...");
  const trevi::TProviderType provider = trevi::TProviderTypeHelper::FromString(FOptions.Provider);
  const std::string url = trevi::GetProviderConfig(provider).DiscoveryUrl;
  const trevi::TServiceEntryArray entries =
      FetchOrFail([&] { return trevi::ListAvailableServices(provider); }, NoList, url);
  // An empty list is reported as a failure of the list, or the user would be told that the service
  // does not exist.
  if (entries.empty()) throw ERunFailed(Format("%s from %s: it lists no service", NoList, url));

  trevi::TServiceEntry entry = trevi::FindService(entries, FOptions.Service, FOptions.ApiVersion);
  // FindService tells that nothing matched by an entry without a name.
  if (entry.Name.empty())
    throw ERunFailed(Format("Service not found: %s %s", FOptions.Service, FOptions.ApiVersion));
  Info("Found service: %s %s", entry.Name, entry.Version);
  return entry;
}

// The whole document is made only for the OpenAPI file. Otherwise it is made of the members that the service
// map and the code generator read, and each resource goes once the paths of its methods are made.
TJsonObject TDrelgenApp::ConvertToOpenAPI(trevi::TDiscoveryDocument&& discovery) {
  Info("Converting to OpenAPI format...");
  TJsonObject openApi;
  // The same condition decides in ReadOpenAPI whether the file is written. The two must agree, or
  // the file would get the reduced document.
  if (FOptions.KeepOpenAPI || !FOptions.OpenAPIFile.empty()) {
    openApi = trevi::GenerateOpenAPI(discovery,
                                     {.Provider = trevi::TProviderTypeHelper::FromString(FOptions.Provider)});
  } else {
    openApi["servers"] = trevi::GenerateOpenAPIServers(discovery);
    // The reference points into openApi, where adding another member may move the paths. So the
    // loop finishes with it before the components are added.
    TJsonObject& paths = openApi["paths"].emplace_object();
    for (trevi::TDiscoveryResource& resource : discovery.Resources) {
      trevi::CollectMethods(resource, paths);
      // Emptied at once to keep the peak of memory low. The components are made after this and can
      // take nothing from the resources.
      resource = {};
    }
    openApi["components"] = trevi::GenerateOpenAPIComponents(discovery);
  }
  Info("OpenAPI conversion complete");
  return openApi;
}

kiv::TStringList TDrelgenApp::GetServiceMap(const TJsonObject& openApi) {
  kiv::TStringList map;
  // A map file that does not exist is no error; the map is then made from the document.
  if (kiv::FileExists(FOptions.ServiceMapFile)) {
    Info("Loading service map from: %s", FOptions.ServiceMapFile);
    LoadInputLines(map, FOptions.ServiceMapFile);
  } else {
    Info("Auto-generating service map from operationIds...");
    map = trevi::GenerateServiceMap(&openApi);
    Info("Generated %d service mappings", map.Count());
  }
  return map;
}

std::string TDrelgenApp::OpenAPIFileName() const {
  // With the output "out/drive" the default is "out/drive-openapi.json".
  return FOptions.OpenAPIFile.empty() ? FOptions.Output + "-openapi.json" : FOptions.OpenAPIFile;
}

// The UUID map is left out: it is read and then written anew on purpose.
std::vector<TOutput> TDrelgenApp::Inputs() const {
  // An option that was not given stands here with an empty name.
  return {{"the Discovery document", FOptions.InputFile},
          {"the service map", FOptions.ServiceMapFile},
          {"the settings", FOptions.ConfigFile},
          {"the reserved types", FOptions.ReservedTypesFile},
          {"the type aliases", FOptions.TypeAliasesFile}};
}

std::vector<TOutput> TDrelgenApp::PlannedOutputs() const {
  const kivcodegen::TGeneratorSettings& settings = FGenerator.Settings;
  // The list has to match what a run really writes, under the same conditions; a new kind of
  // output that is not added here escapes both checks. The names are right only after Configure.
  std::vector<TOutput> outputs;
  const auto addUnit = [&](std::string_view role) {
    outputs.push_back({kiv::Concat("the unit ", settings.UnitName(role)), settings.UnitFileName(role)});
  };
  addUnit(kivcodegen::RuntimeRole);
  addUnit(kivcodegen::DtoRole);
  if (settings.GenerateClient) {
    addUnit(kivcodegen::InterfaceRole);
    addUnit(kivcodegen::ClientRole);
  }
  if (settings.GenerateServer) addUnit(kivcodegen::ServerRole);
  if (FOptions.KeepOpenAPI || !FOptions.OpenAPIFile.empty())
    outputs.push_back({"the OpenAPI document", OpenAPIFileName()});
  if (!FOptions.UUIDMapFile.empty()) outputs.push_back({"the UUID map", FOptions.UUIDMapFile});
  if (!FOptions.CompatUnitFile.empty())
    outputs.push_back({"the compatibility unit", FOptions.CompatUnitFile});
  return outputs;
}

void TDrelgenApp::WriteOpenAPIFile(const TJsonObject& openApi, trevi::TOutputFiles& files) {
  const std::string fileName = OpenAPIFileName();
  Info("Writing OpenAPI file: %s", fileName);
  files.Add(fileName, kiv::JsonText(openApi, {.Indent = 2}));
}

std::unique_ptr<kivcodegen::TApiModel> TDrelgenApp::GeneratePascal(const kivcodegen::TOpenAPI& api,
                                                                   const kiv::TStrings& serviceMap,
                                                                   trevi::TOutputFiles& files) {
  kivcodegen::TGeneratorSettings& settings = FGenerator.Settings;
  Info("Generating Pascal code...");
  // The map is loaded before the generator runs and saved after it, so that its entries carry over
  // from one run to the next. A first run has no file yet, which is no error.
  if (kiv::FileExists(FOptions.UUIDMapFile)) {
    Info("Loading UUID map from: %s", FOptions.UUIDMapFile);
    LoadInputLines(settings.UUIDMap, FOptions.UUIDMapFile);
  }
  // An empty map leaves the one from the settings in place.
  if (!serviceMap.IsEmpty()) {
    settings.ServiceMap.Assign(serviceMap);
    Info("Applied %d service map entries", serviceMap.Count());
  }
  // Has to come before Execute, which works with these settings. The aliases from the user's file
  // are already in the list and keep their precedence.
  if (const int count = GenerateTypeAliases(api, settings.TypeAliases); count > 0) {
    Info("Generated %d type aliases for long schema names", count);
  }

  std::unique_ptr<kivcodegen::TApiModel> model = FGenerator.Execute(api, files);

  if (!FOptions.UUIDMapFile.empty()) {
    Info("Saving UUID map to: %s", FOptions.UUIDMapFile);
    // Added to the same files as the units, so that the map is saved only if the whole run
    // succeeds.
    files.Add(FOptions.UUIDMapFile, settings.UUIDMap.Text());
  }
  Info("Pascal code generation complete");
  return model;
}

// The model is that of the other units, so that the names match.
void TDrelgenApp::GenerateCompatUnit(const kivcodegen::TApiModel& model, trevi::TOutputFiles& files) {
  const kivcodegen::TGeneratorSettings& settings = FGenerator.Settings;
  Info("Generating compatibility unit: %s", FOptions.CompatUnitFile);

  // A document read from a file may come without a service name; the last part of the output name
  // then takes its place, such as "drive" for "out/drive".
  trevix::TCompatibilityUnitGenerator generator(
      model, FOptions.Service.empty() ? kiv::ExtractFileName(FOptions.Output) : FOptions.Service);
  // The new unit refers to the others by name, so the names come from the settings that produced
  // them.
  generator.SetNewUnits(settings.UnitName(kivcodegen::DtoRole), settings.UnitName(kivcodegen::InterfaceRole),
                        settings.UnitName(kivcodegen::ClientRole));
  generator.OnLog = settings.OnLog;
  generator.Generate(FOptions.CompatUnitFile, files);
  Info("Compatibility unit generated: %s", FOptions.CompatUnitFile);
}

}  // namespace drelgen
