// What the compatibility unit will hold.

#include <algorithm>

#include <kiv/core/files.h>
#include <kiv/core/format.h>
#include <trevi/transform.h>
#include <trevix/compat/generator.h>

namespace trevix {
namespace {

using kiv::Concat;
using kiv::Format;
using kivcodegen::TNameScope;
using kivcodegen::TTypeEntry;

// What the body of a wrapper method relies on, besides the names of the generated units.
constexpr std::string_view WrapperNames = "LResult FService";

// Maps one method to its wrapper. The scope lies on top of the unit's names, so a parameter avoids
// them as well as the method's other parameters. The body's name is claimed first, then those of
// the required parameters, then the optional ones; changing this order can change which parameter
// gets the plain name.
TMethodMapping MapMethod(const kivcodegen::TModelServiceMethod& method, const TNameScope& outerNames) {
  TNameScope names(&outerNames);
  TMethodMapping mapping{.OldName = method.Name,
                         .NewName = method.Name,
                         .ResultType = method.GetResultType(kivcodegen::ntPascal)};
  if (method.RequestBodyType != nullptr) {
    mapping.RequestType = method.RequestBodyType->PascalName;
    // "TFile" gives "aFile". A lone "T", or a name without that prefix, has no stem to use and
    // gives "aRequest".
    const bool hasStem = mapping.RequestType.size() >= 2 && mapping.RequestType.starts_with('T');
    mapping.RequestParam = names.Claim(hasStem ? "a" + mapping.RequestType.substr(1) : "aRequest");
  }

  const auto addParams = [&](bool optional) {
    for (const kivcodegen::TModelServiceMethodParam& param : method.Params) {
      // The lambda runs once for the required and once for the optional parameters, and each run
      // keeps the model's order.
      if (param.Optional != optional) continue;
      const std::string stripped = StripParamPrefix(param.Name);
      // "aFileId" is shortened to "fileId" unless that is taken, in which case the full name is
      // claimed. The reference points into CallArgs and holds only until the next element is
      // added, so it is used within this round.
      const std::string& name =
          mapping.CallArgs.emplace_back(names.Claim(names.IsTaken(stripped) ? param.Name : stripped));
      // An optional parameter goes to OtherParams wherever it is sent.
      const bool inPath = !optional && param.GetLocation() != kivcodegen::plQuery;
      (inPath ? mapping.PathParams : mapping.OtherParams).push_back(Concat(name, ": ", param.TypeName()));
    }
  };
  // CallArgs must match the new method: required parameters, body, optional ones. With a required
  // "fileId", a body "aFile" and an optional "fields" it becomes fileId, aFile, fields.
  addParams(false);
  if (method.RequestBodyType != nullptr) mapping.CallArgs.push_back(mapping.RequestParam);
  addParams(true);
  return mapping;
}

}  // namespace

std::string StripParamPrefix(std::string_view name) {
  // The length is tested first because name[1] is read next. "address" stays, as its second letter
  // is small, and "aType" stays because "type" is reserved in Pascal.
  if (name.size() < 2 || name[0] != 'a' || !kiv::IsAsciiUpper(name[1]) ||
      kivcodegen::IsKeyword(name.substr(1)))
    return std::string(name);
  return trevi::ToLowerFirst(name.substr(1));
}

// The underscore stands in front only while the name is sanitized, and substr(1) removes it again.
// A leading digit is therefore not at the start of the identifier, nor will it be in the unit's
// name, which begins with "google".
TCompatibilityUnitGenerator::TCompatibilityUnitGenerator(const kivcodegen::TApiModel& model,
                                                         std::string_view serviceName)
    : FModel(model),
      FServiceName(kivcodegen::Sanitized(Concat("_", kiv::LowerCase(serviceName))).substr(1)) {}

void TCompatibilityUnitGenerator::SetNewUnits(std::string dto, std::string serviceInterface,
                                              std::string serviceImplementation) {
  FDtoUnit = std::move(dto);
  FInterfaceUnit = std::move(serviceInterface);
  FImplementationUnit = std::move(serviceImplementation);
}

void TCompatibilityUnitGenerator::Generate(std::string_view fileName) {
  trevi::TOutputFiles files;
  Generate(fileName, files);
  // Reached only if the whole unit was generated, since an exception on the way skips it.
  files.Commit();
}

void TCompatibilityUnitGenerator::Generate(std::string_view fileName, trevi::TOutputFiles& files) {
  Log(Format("Generating compatibility unit: %s", fileName));
  // A fresh scope for each run; otherwise the aliases reserved by an earlier run would count as
  // taken and be left out of this one.
  FNames = TNameScope(&FModel.GlobalNames());
  // Must come before the analysis, or a parameter could be given one of these names and hide what
  // the wrapper's body refers to.
  FNames.ReserveAll(WrapperNames);
  // The types come first: their aliases enter FNames, and the parameters named by AnalyzeServices
  // have to avoid them.
  AnalyzeTypes();
  AnalyzeServices();

  FOutput.clear();
  GenerateHeader();
  GenerateInterface();
  GenerateTypeAliases();
  GenerateArrayTypeAliases();
  GenerateResourceClasses();
  GenerateImplementation();
  GenerateResourceImplementations();
  // The closing line is passed as a second piece, so FOutput itself never holds it.
  const std::string_view pieces[] = {FOutput, "end.\n"};
  files.Add(fileName, pieces);
  Log(Format("Compatibility unit saved to: %s", fileName));
}

void TCompatibilityUnitGenerator::Log(std::string_view message) const {
  if (OnLog) OnLog(kivcodegen::etInfo, message);
}

// A type's own name is among those that are taken, so it never becomes an alias of itself.
bool TCompatibilityUnitGenerator::TryAddAlias(std::vector<TTypeMapping>& mappings, std::string oldName,
                                              const std::string& newName) {
  // The first to ask for a name gets it. A later type that leads to the same alias is left out,
  // and the caller learns this only from the result.
  if (!kivcodegen::IsIdentifier(oldName) || FNames.IsTaken(oldName)) return false;
  FNames.Reserve(oldName);
  mappings.push_back({std::move(oldName), newName});
  return true;
}

void TCompatibilityUnitGenerator::AnalyzeTypes() {
  Log(Format("Analyzing %d types...", FModel.GetSchemaTypeCount()));
  FTypeMappings.clear();
  for (const TTypeEntry& type : FModel.Types()) {
    // A type without a schema name has nothing to form an old name from.
    if (IsSimple(type.Kind) || type.SchemaName.empty()) continue;
    if (TryAddAlias(FTypeMappings, "T" + type.SchemaName, type.PascalName)) {
      Log(Format("Type mapping: %s -> %s", FTypeMappings.back().OldName, type.PascalName));
    }
  }

  FArrayMappings.clear();
  // A second pass, so that an alias from a schema's name goes before one for an array. A schema
  // "FileArray" claims "TFileArray" first, and an array of TFile then gets no alias of that name.
  for (const TTypeEntry& type : FModel.Types()) {
    if (type.Kind == kivcodegen::pkArray)
      TryAddAlias(FArrayMappings, type.Element->PascalName + "Array", type.PascalName);
  }
}

void TCompatibilityUnitGenerator::AnalyzeServices() {
  Log(Format("Analyzing %d services...", FModel.GetServiceCount()));
  FResourceMappings.clear();
  for (const kivcodegen::TModelService& service : FModel.Services()) {
    // A service "Files" gives the class "TFilesResource".
    TResourceMapping resource{.OldName = Concat("T", service.Name, "Resource"),
                              .InterfaceName = service.GetServiceInterfaceName()};
    Log(Format("Resource mapping: %s -> %s", resource.OldName, resource.InterfaceName));
    for (const kivcodegen::TModelServiceMethod& method : service.Methods)
      resource.Methods.push_back(MapMethod(method, FNames));
    FResourceMappings.push_back(std::move(resource));
  }
}

}  // namespace trevix
