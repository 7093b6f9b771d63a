// From a Discovery document to an OpenAPI 3.1 document. These are pure functions; any thread may call them.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <trevi/json.h>
#include <trevi/types.h>

namespace trevi {

// The whole conversion. Raises kiv::EJsonError if two methods share a path and verb. Parameters of the
// document as a whole are dropped, and references pass unchecked. The result is the same for every provider.
TJsonObject GenerateOpenAPIFromJSON(const TJsonObject* discovery, const TGenerateOptions& options = {});
TJsonObject GenerateOpenAPI(const TDiscoveryDocument& document, const TGenerateOptions& options = {});

// The members of the root.
TJsonObject GenerateOpenAPIInfo(const TDiscoveryDocument& document);
TJsonArray GenerateOpenAPIServers(const TDiscoveryDocument& document);
std::optional<TJsonObject> GenerateOpenAPIExternalDocs(const TDiscoveryDocument& document);
TJsonArray GenerateOpenAPISecurity(const TDiscoveryAuth& auth);
TJsonObject GenerateOpenAPIPaths(const TDiscoveryDocument& document);
TJsonObject GenerateOpenAPIComponents(const TDiscoveryDocument& document);

// Security. Both are empty without scopes.
TJsonObject GenerateOpenAPISecuritySchemes(const TDiscoveryAuth& auth);
TJsonArray GetSecurityRequirement(const TStringArray& scopes);

// Schemas. An unknown type counts as "string".
TJsonObject GetOpenAPIType(std::string_view type, std::string_view format);
TJsonObject GenerateItemsObject(const TSchemaItemDefArray& items, size_t level);
TJsonObject GenerateSchemaProperty(const TSchemaProperty& property);
TJsonObject GenerateOpenAPISchema(const TDiscoverySchema& schema);
TJsonObject GenerateOpenAPISchemas(const TDiscoverySchemaArray& schemas);

// Operations. The parameters that `order` names come first.
TJsonObject GenerateOpenAPIParameter(const TDiscoveryParameter& parameter);
TJsonArray GenerateOpenAPIParameters(const TDiscoveryParameterArray& parameters, const TStringArray& order);
std::optional<TJsonObject> GenerateRequestBody(const TDiscoveryMethod& method);
TJsonObject GenerateResponses(const TDiscoveryMethod& method);
TJsonObject GenerateOperation(const TDiscoveryMethod& method, const TDiscoveryResource& resource);
TJsonObject GeneratePathItem(const TDiscoveryMethod& method, const TDiscoveryResource& resource);

// The method's key under "paths": its flat path, or else its path, normalised, after its DotSegments.
std::string OpenAPIPathOf(const TDiscoveryMethod& method);

// Methods of a document may reach one path with one verb, mostly in different resources. The first keeps the
// path; each later one is given as many "." segments in front of it as make its key new (DotSegments). A "."
// segment names the same place (RFC 3986, 5.2.4), so the request is the same.
void SeparateSharedPaths(TDiscoveryResourceArray& resources);

// Adds the operations of a resource, then those of the resources in it.
void CollectMethods(const TDiscoveryResource& resource, TJsonObject& paths);

// "service.resource.method"; the service may be empty.
std::string BuildOperationId(std::string_view service, std::string_view resource, std::string_view method);

// The extension "x-stackQL-resources", which presents each resource that has methods as a table, and each
// method as an SQL verb. `prefix` and `fullName` are dotted names, such as "projects.locations". Resources,
// or methods of one resource, whose keys would be the same, as those of "fooBar" and "foo_bar", get "_2",
// "_3" and so on after the key.
TJsonObject GenerateStackQLResources(const TDiscoveryDocument& document);
void CollectStackQLResources(const TDiscoveryResource& resource, std::string_view prefix,
                             TJsonObject& extension, std::string_view serviceName);
TJsonObject GenerateStackQLResource(const TDiscoveryResource& resource, std::string_view fullName,
                                    std::string_view serviceName);
TJsonObject GenerateStackQLMethod(const TDiscoveryMethod& method);

}  // namespace trevi
