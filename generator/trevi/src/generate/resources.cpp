// The extension "x-stackQL-resources".

#include <trevi/generate.h>

#include <unordered_map>

#include <kiv/core/format.h>
#include <trevi/tagging.h>
#include <trevi/transform.h>

#include "generate/members.h"

namespace trevi {
namespace {

// Names that differ only by case or by separators, as "fooBar" and "foo_bar", have one snake-case key. The
// second gets "_2", the next "_3", and so on: a number that no member yet has.
class TUniqueKeys {
 public:
  explicit TUniqueKeys(TJsonObject& object) : FObject(object) {}

  void Add(std::string key, TJsonObject value) {
    if (FObject.contains(key)) {
      int& next = FNext.try_emplace(key, 2).first->second;
      std::string numbered;
      do numbered = kiv::Format("%s_%d", key, next++);
      while (FObject.contains(numbered));
      key = std::move(numbered);
    }
    AddMember(FObject, key, std::move(value));
  }

 private:
  TJsonObject& FObject;
  std::unordered_map<std::string, int> FNext;
};

void CollectResources(const TDiscoveryResource& resource, std::string_view prefix, TUniqueKeys& keys,
                      std::string_view serviceName) {
  const std::string fullName = kiv::Concat(prefix, prefix.empty() ? "" : ".", resource.Name);
  if (!resource.Methods.empty())
    keys.Add(CamelToSnake(fullName), GenerateStackQLResource(resource, fullName, serviceName));
  for (const TDiscoveryResource& nested : resource.Resources)
    CollectResources(nested, fullName, keys, serviceName);
}

}  // namespace

TJsonObject GenerateStackQLResources(const TDiscoveryDocument& document) {
  TJsonObject extension;
  TUniqueKeys keys(extension);
  for (const TDiscoveryResource& resource : document.Resources)
    CollectResources(resource, "", keys, document.Name);
  return extension;
}

void CollectStackQLResources(const TDiscoveryResource& resource, std::string_view prefix,
                             TJsonObject& extension, std::string_view serviceName) {
  TUniqueKeys keys(extension);
  CollectResources(resource, prefix, keys, serviceName);
}

TJsonObject GenerateStackQLResource(const TDiscoveryResource& resource, std::string_view fullName,
                                    std::string_view serviceName) {
  TJsonObject methods;
  TUniqueKeys keys(methods);
  for (const TDiscoveryMethod& method : resource.Methods)
    keys.Add(GetMethodName(serviceName, method.Id), GenerateStackQLMethod(method));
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
