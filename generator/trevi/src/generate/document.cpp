// The root of the OpenAPI document, and its members other than paths and schemas.

#include <trevi/config.h>
#include <trevi/generate.h>
#include <trevi/parser.h>
#include <trevi/transform.h>

#include "generate/members.h"

namespace trevi {
namespace {

std::string ServerUrl(const TDiscoveryDocument& document) {
  if (document.RootUrl.empty())
    return document.BaseUrl.empty() ? std::string(DefaultApiHost) : document.BaseUrl;
  const std::string servicePath = TrimPrefix(document.ServicePath, "/");
  return servicePath.empty() ? document.RootUrl
                             : kiv::Concat(TrimSuffix(document.RootUrl, "/"), "/", servicePath);
}

}  // namespace

TJsonObject GenerateOpenAPIFromJSON(const TJsonObject* discovery, const TGenerateOptions& options) {
  return GenerateOpenAPI(ParseDiscoveryDocument(discovery), options);
}

TJsonObject GenerateOpenAPI(const TDiscoveryDocument& document, const TGenerateOptions&) {
  TJsonObject root = ObjectWith("openapi", "3.1.0");
  AddMember(root, "info", GenerateOpenAPIInfo(document));
  AddMember(root, "servers", GenerateOpenAPIServers(document));
  AddUnlessEmpty(root, "externalDocs", GenerateOpenAPIExternalDocs(document).value_or(TJsonObject()));
  AddUnlessEmpty(root, "security", GenerateOpenAPISecurity(document.Auth));
  AddMember(root, "paths", GenerateOpenAPIPaths(document));
  AddMember(root, "components", GenerateOpenAPIComponents(document));
  AddMember(root, "x-stackQL-resources", GenerateStackQLResources(document));
  return root;
}

TJsonObject GenerateOpenAPIInfo(const TDiscoveryDocument& document) {
  TJsonObject contact;
  AddUnlessEmpty(contact, "name", document.OwnerName);
  if (!document.OwnerDomain.empty()) contact["url"] = "https://" + document.OwnerDomain;

  TJsonObject info{{"title", document.Title}, {"version", document.Version}};
  AddUnlessEmpty(info, "description", document.Description);
  AddUnlessEmpty(info, "contact", std::move(contact));
  return info;
}

TJsonArray GenerateOpenAPIServers(const TDiscoveryDocument& document) {
  return ArrayWith(TJsonObject{{"url", TrimSuffix(ServerUrl(document), "/")}});
}

std::optional<TJsonObject> GenerateOpenAPIExternalDocs(const TDiscoveryDocument& document) {
  if (document.DocumentationLink.empty()) return std::nullopt;
  return TJsonObject{{"url", document.DocumentationLink}, {"description", "API Documentation"}};
}

TJsonArray GenerateOpenAPISecurity(const TDiscoveryAuth& auth) {
  TStringArray scopes;
  for (const TOAuth2Scope& scope : auth.Scopes) scopes.push_back(scope.Scope);
  return GetSecurityRequirement(scopes);
}

TJsonArray GetSecurityRequirement(const TStringArray& scopes) {
  return scopes.empty() ? TJsonArray() : ArrayWith(ObjectWith("oauth2", ArrayOf(scopes)));
}

TJsonObject GenerateOpenAPISecuritySchemes(const TDiscoveryAuth& auth) {
  if (auth.Scopes.empty()) return {};
  TJsonObject scopes;
  for (const TOAuth2Scope& scope : auth.Scopes) AddMember(scopes, scope.Scope, TJsonValue(scope.Description));

  TJsonObject flow{
      {"authorizationUrl", GoogleAuthURL}, {"tokenUrl", GoogleTokenURL}, {"scopes", std::move(scopes)}};
  return ObjectWith(
      "oauth2", TJsonObject{{"type", "oauth2"}, {"flows", ObjectWith("authorizationCode", std::move(flow))}});
}

TJsonObject GenerateOpenAPIComponents(const TDiscoveryDocument& document) {
  TJsonObject components;
  AddUnlessEmpty(components, "schemas", GenerateOpenAPISchemas(document.Schemas));
  AddUnlessEmpty(components, "securitySchemes", GenerateOpenAPISecuritySchemes(document.Auth));
  return components;
}

}  // namespace trevi
