#pragma once

#include <span>
#include <string>
#include <string_view>

#include <trevi/types.h>

namespace drelgen {

class EOptionError : public trevi::ETrevi {
 public:
  using ETrevi::ETrevi;
};

// The command line. A value that was not given is empty.
struct TOptions {
  bool Help = false;
  bool Version = false;
  bool Quiet = false;
  bool KeepOpenAPI = false;
  bool Client = false;
  bool Server = false;
  bool Delphi = false;
  bool Enumerated = false;
  bool Async = false;
  bool LocalTime = false;
  bool QualifyTypes = false;

  std::string Service;
  std::string ApiVersion;
  std::string InputFile;
  std::string Provider;
  std::string Output;
  std::string OpenAPIFile;
  std::string ReservedTypesFile;
  std::string TypeAliasesFile;
  std::string ServiceMapFile;
  std::string WriteMapFile;
  std::string UUIDMapFile;
  std::string ConfigFile;
  std::string CompatUnitFile;
};

// Reads "-s drive", "--service=drive" and "--service drive"; short options may be run together, as in "-ek".
// Raises EOptionError for the first argument that is none of these.
TOptions ParseOptions(std::span<const std::string> arguments);

extern const std::string_view UsageText;
extern const std::string_view VersionText;

}  // namespace drelgen
