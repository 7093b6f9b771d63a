/*
 * Fetches a provider's list of services and turns the chosen ones into OpenAPI files. RunProcessor
 * walks the whole list and FetchAndProcessService picks one entry; both go through ProcessService,
 * which leads by way of the download to ProcessDiscoveryJSON, where the document is parsed,
 * converted and saved. A service that fails there is logged and reported as false, so the walk
 * goes on with the next one. An exception from fetching the list itself is not caught here and
 * reaches the caller.
 */
#include <trevi/main.h>

#include <kiv/core/files.h>
#include <kiv/core/text.h>
#include <trevi/config.h>
#include <trevi/generate.h>
#include <trevi/http.h>
#include <trevi/logging.h>
#include <trevi/output.h>
#include <trevi/parser.h>
#include <trevi/yaml.h>

namespace trevi {

TServiceEntryArray ListAvailableServices(TProviderType provider) {
  const TJsonObject directory = HttpGetJSONObject(GetProviderConfig(provider).DiscoveryUrl);
  return ParseServiceEntries(&directory);
}

// With a version, the first entry that matches both wins. Without one, the first entry of that
// name is a stopgap that a preferred one replaces: of v1, v2 (preferred) and v3, the result is v2.
// If nothing matches, the entry returned has an empty Name, which FetchAndProcessService tests
// for.
TServiceEntry FindService(const TServiceEntryArray& entries, std::string_view name,
                          std::string_view version) {
  const TServiceEntry* best = nullptr;
  for (const TServiceEntry& entry : entries) {
    if (!kiv::SameText(entry.Name, name)) continue;
    if (version.empty()) {
      if (best == nullptr || entry.Preferred) best = &entry;
    } else if (kiv::SameText(entry.Version, version)) {
      return entry;
    }
  }
  return best != nullptr ? *best : TServiceEntry();
}

// False means that the list was empty. Failed services still give true and show only in the error
// count, so a caller must look at both, as RunProcessor does.
bool TDiscoveryProcessor::ProcessAllServices() {
  const TProviderConfig config = GetProviderConfig(FOptions.Provider);
  LogInfo("Fetching service list from: %s", config.DiscoveryUrl);
  const TServiceEntryArray entries = ListAvailableServices(FOptions.Provider);
  if (entries.empty()) {
    LogError("No services found");
    return false;
  }

  LogInfo("Found %d services", entries.size());
  for (const TServiceEntry& entry : entries) {
    const bool passesFilter = FOptions.ServiceFilter.empty() || FOptions.ServiceFilter == entry.Name;
    if (passesFilter && ShouldIncludeService(config, entry.Name, entry.Preferred)) {
      // The conditional yields the counter itself, so the increment lands on one of the two
      // members.
      ++(ProcessService(entry) ? FProcessedCount : FErrorCount);
    } else {
      ++FSkippedCount;
    }
  }
  LogInfo("Processing complete: %d processed, %d errors, %d skipped", FProcessedCount, FErrorCount,
          FSkippedCount);
  return true;
}

bool TDiscoveryProcessor::ProcessService(const TServiceEntry& entry) {
  LogInfo("Processing: %s %s", entry.Name, entry.Version);
  // The name from the list goes along and takes precedence over the name inside the document.
  if (!entry.DiscoveryRestUrl.empty()) return ProcessDiscoveryURL(entry.DiscoveryRestUrl, entry.Name);
  LogWarn("No discovery URL for %s", entry.Name);
  return false;
}

bool TDiscoveryProcessor::ProcessDiscoveryURL(std::string_view url, std::string_view serviceName) try {
  // ProcessDiscoveryJSON handles standard exceptions itself, so the handler below is there for the
  // download.
  return ProcessDiscoveryJSON(HttpGetJSONObject(url), serviceName);
} catch (const ETrevi&) {
  LogError("Failed to fetch: %s", url);
  return false;
}

bool TDiscoveryProcessor::ProcessDiscoveryFile(std::string_view fileName, std::string_view serviceName) try {
  const std::optional<TJsonValue> value = ParseJSONFile(fileName);
  if (value && value->is_object()) return ProcessDiscoveryJSON(value->get_object(), serviceName);
  // An empty optional means the text did not parse; a value here is valid JSON whose root is not
  // an object.
  LogError(value ? "Invalid JSON structure in file: %s" : "Failed to parse file: %s", fileName);
  return false;
} catch (const std::exception& error) {
  LogError("Error reading file %s: %s", fileName, error.what());
  return false;
}

bool TDiscoveryProcessor::ProcessDiscoveryJSON(const TJsonObject& discovery,
                                               std::string_view serviceName) try {
  const TDiscoveryDocument document = ParseDiscoveryDocument(&discovery);
  // This is a view into the document or the argument, both of which outlive its use below.
  const std::string_view name = serviceName.empty() ? document.Name : serviceName;
  if (name.empty()) {
    LogError("Could not determine service name");
    return false;
  }
  LogDebug("Generating OpenAPI spec for %s %s", name, document.Version);
  SaveOpenAPISpec(GenerateOpenAPI(document, FOptions), FOptions.OutputDir, name, document.Version, true);
  return true;
} catch (const std::exception& error) {
  LogError("Error processing %s: %s", serviceName, error.what());
  return false;
}

// The result suits a process exit code: 0 if the list had entries and none failed, else 1. Skipped
// services do not count as failures.
int RunProcessor(const TGenerateOptions& options) {
  TDiscoveryProcessor processor(options);
  return processor.ProcessAllServices() && processor.ErrorCount() == 0 ? 0 : 1;
}

bool FetchAndProcessService(std::string_view name, std::string_view version,
                            const TGenerateOptions& options) {
  const TServiceEntry entry = FindService(ListAvailableServices(options.Provider), name, version);
  // A service asked for by name is processed without the ServiceFilter and ShouldIncludeService
  // checks of ProcessAllServices.
  if (!entry.Name.empty()) return TDiscoveryProcessor(options).ProcessService(entry);
  LogError("Service not found: %s %s", name, version);
  return false;
}

std::string GetOutputFileName(std::string_view directory, std::string_view name, std::string_view version,
                              bool yaml) {
  const std::string fileName = kiv::Concat(name, "-", version, yaml ? ".yaml" : ".json");
  // Name and version can come from a downloaded document. A slash would move the file to another
  // folder, and a NUL would end the path early in system calls. An accepted pair such as "drive"
  // and "v3" gives "drive-v3.yaml".
  if (kiv::Contains(fileName, '/') || kiv::Contains(fileName, '\0')) {
    throw ETrevi(kiv::Concat("A service's name and version must not hold \"/\" or NUL: ", fileName));
  }
  return kiv::JoinPath(directory, fileName);
}

void SaveOpenAPISpec(const TJsonObject& openApi, std::string_view directory, std::string_view name,
                     std::string_view version, bool yaml) {
  const std::string fileName = GetOutputFileName(directory, name, version, yaml);
  LogInfo("Writing: %s", fileName);
  WriteOutputFile(fileName, yaml ? JsonObjectToYAML(openApi) : kiv::JsonText(openApi, {.Indent = 2}));
}

}  // namespace trevi
