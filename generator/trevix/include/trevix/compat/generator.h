// Writes a Pascal unit for programs in the older style, with a resource class for each service whose methods
// raise on failure. It offers the generated types under their old names, and wraps the generated service
// interfaces.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <kivcodegen/model.h>
#include <trevi/output.h>

namespace trevix {

using TCompatLogEvent = kivcodegen::TLogEvent;

struct TTypeMapping {
  std::string OldName;
  std::string NewName;
};

struct TMethodMapping {
  std::string OldName;
  std::string NewName;
  std::vector<std::string> PathParams;   // Declarations: "fileId: string".
  std::vector<std::string> OtherParams;  // The required query parameters, then the optional ones.
  std::vector<std::string> CallArgs;     // The old names, in the order of the new method.
  std::string RequestType;               // Empty without a body.
  std::string RequestParam;
  std::string ResultType;  // Empty without a result.
};

struct TResourceMapping {
  std::string OldName;
  std::string InterfaceName;
  std::vector<TMethodMapping> Methods;
};

// "aFileId" becomes "fileId". A name stays if it has no such prefix, or would become a reserved word.
std::string StripParamPrefix(std::string_view name);

class TCompatibilityUnitGenerator {
 public:
  // Borrows the model. The unit is called "google" followed by the service's name in lower case.
  TCompatibilityUnitGenerator(const kivcodegen::TApiModel& model, std::string_view serviceName);

  TCompatLogEvent OnLog;

  void SetNewUnits(std::string dto, std::string serviceInterface, std::string serviceImplementation);

  // Creates or replaces the file. An alias is left out if its name is not an identifier or would hide another
  // name.
  void Generate(std::string_view fileName);

  // Adds the file to `files`, which the caller commits.
  void Generate(std::string_view fileName, trevi::TOutputFiles& files);

 private:
  void Log(std::string_view message) const;
  void AnalyzeTypes();
  void AnalyzeServices();
  bool TryAddAlias(std::vector<TTypeMapping>& mappings, std::string oldName, const std::string& newName);

  void GenerateHeader();
  void GenerateInterface();
  void GenerateTypeAliases();
  void GenerateArrayTypeAliases();
  void GenerateResourceClasses();
  void GenerateImplementation();
  void GenerateResourceImplementations();
  void GenerateMethod(const TResourceMapping& resource, const TMethodMapping& method);

  const kivcodegen::TApiModel& FModel;
  std::string FServiceName;
  std::string FDtoUnit;
  std::string FInterfaceUnit;
  std::string FImplementationUnit;

  kivcodegen::TNameScope FNames;
  std::vector<TTypeMapping> FTypeMappings;
  std::vector<TTypeMapping> FArrayMappings;
  std::vector<TResourceMapping> FResourceMappings;
  std::string FOutput;
};

}  // namespace trevix
