// Discovery documents and service directories, from JSON to records.
//
// Nothing is refused. A null object, a missing member or one of another kind leaves its field empty; where a
// list has a member that is not an object, an empty record holds its place.

#pragma once

#include <string_view>

#include <trevi/json.h>
#include <trevi/types.h>

namespace trevi {

TDiscoveryDocument ParseDiscoveryDocument(const TJsonObject* document);

// Raises EJsonParseException for text that is not JSON.
TDiscoveryDocument ParseDiscoveryDocumentFromString(std::string_view text);

TDiscoveryAuth ParseDiscoveryAuth(const TJsonObject* auth);
TOAuth2ScopeArray ParseOAuth2Scopes(const TJsonObject* scopes);

TDiscoveryParameterArray ParseDiscoveryParameters(const TJsonObject* parameters);
TDiscoveryParameter ParseDiscoveryParameter(const TJsonObject* parameter, std::string_view name);

TDiscoveryMethodArray ParseDiscoveryMethods(const TJsonObject* methods);
TDiscoveryMethod ParseDiscoveryMethod(const TJsonObject* method, std::string_view id);

TDiscoveryResourceArray ParseDiscoveryResources(const TJsonObject* resources);
TDiscoveryResource ParseDiscoveryResource(const TJsonObject* resource, std::string_view name);

TDiscoverySchemaArray ParseDiscoverySchemas(const TJsonObject* schemas);
TDiscoverySchema ParseDiscoverySchema(const TJsonObject* schema, std::string_view name);
TSchemaProperty ParseSchemaProperty(const TJsonObject* property, std::string_view name);

// Whether it opens with "Output only" or "[Output only]", perhaps after "Deprecated:", in any case.
bool IsOutputOnlyDescription(std::string_view description);

TServiceEntryArray ParseServiceEntries(const TJsonObject* directory);
TServiceEntry ParseServiceEntry(const TJsonObject* entry);

}  // namespace trevi
