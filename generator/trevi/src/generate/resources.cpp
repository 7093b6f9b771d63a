// The extension "x-stackQL-resources".

#include <trevi/generate.h>
#include <trevi/tagging.h>
#include <trevi/transform.h>

#include "generate/members.h"

namespace trevi {

TJsonObject GenerateStackQLResources(const TDiscoveryDocument& document) {
  TJsonObject extension;
  for (const TDiscoveryResource& resource : document.Resources)
    CollectStackQLResources(resource, "", extension, document.Name);
  return extension;
}

void CollectStackQLResources(const TDiscoveryResource& resource, std::string_view prefix,
                             TJsonObject& extension, std::string_view serviceName) {
  const std::string fullName = kiv::Concat(prefix, prefix.empty() ? "" : ".", resource.Name);
  if (!resource.Methods.empty()) {
    AddMember(extension, CamelToSnake(fullName), GenerateStackQLResource(resource, fullName, serviceName));
  }
  for (const TDiscoveryResource& nested : resource.Resources)
    CollectStackQLResources(nested, fullName, extension, serviceName);
}

TJsonObject GenerateStackQLResource(const TDiscoveryResource& resource, std::string_view fullName,
                                    std::string_view serviceName) {
  TJsonObject methods;
  for (const TDiscoveryMethod& method : resource.Methods) {
    AddMember(methods, GetMethodName(serviceName, method.Id), GenerateStackQLMethod(method));
  }
  return {{"id", fullName}, {"name", CamelToSnake(resource.Name)}, {"methods", std::move(methods)}};
}

TJsonObject GenerateStackQLMethod(const TDiscoveryMethod& method) {
  const std::string action = GetResourceAction(method.Id);
  const TSQLVerb verb = GetSQLVerb(action, method.Id, THttpMethodHelper::ToString(method.HttpMethod));
  TJsonObject entry{{"sqlVerb", TSQLVerbHelper::ToString(verb)},
                    {"path", OpenAPIPathOf(method)},
                    {"operationId", method.Id}};
  if (IsListAction(action)) entry["objectKey"] = GetObjectKey(method.Id);
  return entry;
}

}  // namespace trevi
