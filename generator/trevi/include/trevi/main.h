// Finding services in a provider's directory, and converting them in a batch. Progress and errors go to the
// logger.

#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <trevi/json.h>
#include <trevi/types.h>

namespace trevi {

// Fetches the directory; raises what HttpGetJSONObject raises.
TServiceEntryArray ListAvailableServices(TProviderType provider);

// The entry with that name and version, ignoring case. Without a version: the preferred one, or else the
// first. The result has an empty name if there is none.
TServiceEntry FindService(const TServiceEntryArray& entries, std::string_view name,
                          std::string_view version = {});

// Converts services to OpenAPI files in YAML, in the output directory. The calls return whether they
// succeeded.
class TDiscoveryProcessor {
 public:
  explicit TDiscoveryProcessor(TGenerateOptions options) : FOptions(std::move(options)) {}

  // Converts each service that belongs to the provider and passes the filter; one that fails is counted, and
  // the batch goes on. False if the directory is empty; raises if it cannot be fetched.
  bool ProcessAllServices();

  // An empty service name stands for the one in the document.
  bool ProcessService(const TServiceEntry& entry);
  bool ProcessDiscoveryURL(std::string_view url, std::string_view serviceName);
  bool ProcessDiscoveryFile(std::string_view fileName, std::string_view serviceName);
  bool ProcessDiscoveryJSON(const TJsonObject& discovery, std::string_view serviceName);

  // What ProcessAllServices has counted.
  int ProcessedCount() const { return FProcessedCount; }
  int ErrorCount() const { return FErrorCount; }
  int SkippedCount() const { return FSkippedCount; }

 private:
  TGenerateOptions FOptions;
  int FProcessedCount = 0;
  int FErrorCount = 0;
  int FSkippedCount = 0;
};

// Runs a whole batch and returns an exit code: 0 if every service was converted, else 1.
int RunProcessor(const TGenerateOptions& options);

bool FetchAndProcessService(std::string_view name, std::string_view version, const TGenerateOptions& options);

// "directory/name-version.yaml", or ".json". The name and version come from outside, so a "/" or NUL in them
// raises ETrevi.
std::string GetOutputFileName(std::string_view directory, std::string_view name, std::string_view version,
                              bool yaml);

// Writes that file, and creates its directory.
void SaveOpenAPISpec(const TJsonObject& openApi, std::string_view directory, std::string_view name,
                     std::string_view version, bool yaml);

}  // namespace trevi
