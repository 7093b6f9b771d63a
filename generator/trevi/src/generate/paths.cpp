#include <algorithm>
#include <functional>
#include <map>
#include <unordered_set>
#include <vector>

#include <kiv/core/format.h>
#include <kiv/core/numbertext.h>
#include <trevi/generate.h>
#include <trevi/transform.h>

#include "generate/members.h"

namespace trevi {
namespace {

std::string VerbKey(const TDiscoveryMethod& method) {
  return kiv::LowerCase(THttpMethodHelper::ToString(method.HttpMethod));
}

TJsonValue TypedDefault(const TDiscoveryParameter& parameter) {
  if (parameter.Type == "boolean") return kiv::SameText(parameter.Default, "true");
  if (parameter.Type == "integer") return kiv::ParseIntOr<int32_t>(parameter.Default, 0);
  return TJsonValue(parameter.Default);
}

TJsonObject JsonContent(std::string_view schemaName) {
  return ObjectWith("application/json", ObjectWith("schema", SchemaRef(schemaName)));
}

}  // namespace

TJsonObject GenerateOpenAPIParameter(const TDiscoveryParameter& parameter) {
  TJsonObject schema = GetOpenAPIType(parameter.Type, "");
  AddUnlessEmpty(schema, "enum", ArrayOf(parameter.Enum));
  if (!parameter.Default.empty()) AddMember(schema, "default", TypedDefault(parameter));
  AddUnlessEmpty(schema, "pattern", parameter.Pattern);

  const bool inPath = parameter.Location == plPath;
  TJsonObject object{{"name", parameter.Name}, {"in", inPath ? "path" : "query"}};
  AddUnlessEmpty(object, "description", parameter.Description);
  AddIfTrue(object, "required", inPath || parameter.Required);
  AddMember(object, "schema", std::move(schema));
  return object;
}

TJsonArray GenerateOpenAPIParameters(const TDiscoveryParameterArray& parameters, const TStringArray& order) {
  std::multimap<std::string_view, size_t> unplaced;
  for (size_t i = 0; i < parameters.size(); ++i) unplaced.emplace(parameters[i].Name, i);

  TJsonArray array;
  std::vector<bool> placed(parameters.size());
  for (const std::string& name : order) {
    const auto found = unplaced.lower_bound(name);
    if (found == unplaced.end() || found->first != name) continue;
    array.push_back(GenerateOpenAPIParameter(parameters[found->second]));
    placed[found->second] = true;
    unplaced.erase(found);
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (!placed[i]) array.push_back(GenerateOpenAPIParameter(parameters[i]));
  }
  return array;
}

std::optional<TJsonObject> GenerateRequestBody(const TDiscoveryMethod& method) {
  if (method.RequestRef.empty()) return std::nullopt;
  return ObjectWith("content", JsonContent(method.RequestRef));
}

TJsonObject GenerateResponses(const TDiscoveryMethod& method) {
  TJsonObject success = ObjectWith("description", "Successful response");
  if (!method.ResponseRef.empty()) AddMember(success, "content", JsonContent(method.ResponseRef));
  return ObjectWith("200", std::move(success));
}

TJsonObject GenerateOperation(const TDiscoveryMethod& method, const TDiscoveryResource& resource) {
  TJsonObject operation{{"operationId", method.Id}};
  AddUnlessEmpty(operation, "description", method.Description);
  AddMember(operation, "tags", ArrayOf({resource.Name}));
  AddUnlessEmpty(operation, "parameters",
                 GenerateOpenAPIParameters(method.Parameters, method.ParameterOrder));
  AddUnlessEmpty(operation, "requestBody", GenerateRequestBody(method).value_or(TJsonObject()));
  AddMember(operation, "responses", GenerateResponses(method));
  AddUnlessEmpty(operation, "security", GetSecurityRequirement(method.Scopes));
  return operation;
}

TJsonObject GeneratePathItem(const TDiscoveryMethod& method, const TDiscoveryResource& resource) {
  return ObjectWith(VerbKey(method), GenerateOperation(method, resource));
}

namespace {

std::string NaturalPathOf(const TDiscoveryMethod& method) {
  return PathToOpenAPIPath(method.FlatPath.empty() ? method.Path : method.FlatPath);
}

std::string WithDotSegments(std::string_view path, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += "/.";
  return result.append(path);
}

// Every method, in the order of the paths object.
void EachMethod(TDiscoveryResourceArray& resources, const auto& visit) {
  for (TDiscoveryResource& resource : resources) {
    for (TDiscoveryMethod& method : resource.Methods) visit(method);
    EachMethod(resource.Resources, visit);
  }
}

}  // namespace

std::string OpenAPIPathOf(const TDiscoveryMethod& method) {
  return WithDotSegments(NaturalPathOf(method), method.DotSegments);
}

void SeparateSharedPaths(TDiscoveryResourceArray& resources) {
  const auto keyOf = [](const TDiscoveryMethod& method, int dotSegments) {
    return kiv::Concat(VerbKey(method), " ", WithDotSegments(NaturalPathOf(method), dotSegments));
  };
  // Most documents share nothing, which their keys' hashes show without holding the keys.
  std::vector<size_t> hashes;
  EachMethod(resources,
             [&](TDiscoveryMethod& method) { hashes.push_back(std::hash<std::string>()(keyOf(method, 0))); });
  std::ranges::sort(hashes);
  if (std::ranges::adjacent_find(hashes) == hashes.end()) return;

  std::unordered_set<std::string> natural;
  EachMethod(resources, [&](TDiscoveryMethod& method) { natural.insert(keyOf(method, 0)); });
  std::unordered_set<std::string> taken;
  EachMethod(resources, [&](TDiscoveryMethod& method) {
    for (method.DotSegments = 0;; ++method.DotSegments) {
      std::string key = keyOf(method, method.DotSegments);
      if ((method.DotSegments == 0 || !natural.contains(key)) && taken.insert(std::move(key)).second) break;
    }
  });
}

void CollectMethods(const TDiscoveryResource& resource, TJsonObject& paths) {
  for (const TDiscoveryMethod& method : resource.Methods) {
    const std::string path = OpenAPIPathOf(method);
    const std::string verb = VerbKey(method);
    TJsonObject& item = paths.emplace(path, TJsonObject()).first->value().as_object();
    if (const TJsonValue* earlier = item.if_contains(verb)) {
      throw kiv::EJsonError(kiv::Format("The methods \"%s\" and \"%s\" both are \"%s\" on the path \"%s\"",
                                        JSONGetString(earlier->if_object(), "operationId"), method.Id,
                                        kiv::UpperCase(verb), path));
    }
    item.emplace(verb, GenerateOperation(method, resource));
  }
  for (const TDiscoveryResource& nested : resource.Resources) CollectMethods(nested, paths);
}

TJsonObject GenerateOpenAPIPaths(const TDiscoveryDocument& document) {
  TJsonObject paths;
  for (const TDiscoveryResource& resource : document.Resources) CollectMethods(resource, paths);
  return paths;
}

std::string BuildOperationId(std::string_view service, std::string_view resource, std::string_view method) {
  return kiv::Concat(service, service.empty() ? "" : ".", resource, ".", method);
}

}  // namespace trevi
