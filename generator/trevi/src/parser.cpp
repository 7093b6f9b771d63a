/*
 * Turns the JSON tree of a discovery document, or of a directory of services, into plain records.
 * ParseDiscoveryDocument reads the top-level strings and hands each section to its own function;
 * resources call back into themselves for nested ones. JSON objects that map names to definitions
 * become arrays, with the member's name passed along to the function that builds the record. A
 * missing section travels down as a null pointer instead of raising an error, so gaps in the input
 * end up as empty fields or arrays.
 */
#include <trevi/parser.h>

#include <kiv/core/text.h>
#include <trevi/generate.h>

namespace trevi {
namespace {

// One record for each member, in order.
template <class TRecord>
std::vector<TRecord> ParseMembers(const TJsonObject* members,
                                  TRecord (*parse)(const TJsonObject*, std::string_view)) {
  // The result has as many records as the object has members. A member that is not an object still
  // takes its place, but as a default record without even its name; a null object gives an empty
  // array.
  std::vector<TRecord> records;
  if (members == nullptr) return records;
  records.reserve(members->size());
  for (const auto& [name, value] : *members)
    records.push_back(value.is_object() ? parse(&value.get_object(), name) : TRecord());
  return records;
}

TStringArray Strings(const TJsonObject* object, std::string_view key) {
  return JSONArrayToStringArray(JSONGetArray(object, key));
}

// Flattens nested arrays into one record a level, outermost first. The property's own type is not
// among them: for an array of arrays of strings the levels are "array" and "string". A property
// without "items" gives an empty array.
TSchemaItemDefArray ParseItems(const TJsonObject* property) {
  TSchemaItemDefArray levels;
  for (const TJsonObject* items = JSONGetObject(property, "items"); items != nullptr;
       items = JSONGetObject(items, "items")) {
    levels.push_back({.Type = JSONGetString(items, "type"), .Ref = GetJSONRef(items)});
    // The first level that is not an array is the element type, so the walk ends there even if
    // that level has an "items" of its own.
    if (levels.back().Type != "array") break;
  }
  return levels;
}

}  // namespace

TDiscoveryDocument ParseDiscoveryDocument(const TJsonObject* document) {
  TDiscoveryDocument record{.Kind = JSONGetString(document, "kind"),
                            .DiscoveryVersion = JSONGetString(document, "discoveryVersion"),
                            .Id = JSONGetString(document, "id"),
                            .Name = JSONGetString(document, "name"),
                            .Version = JSONGetString(document, "version"),
                            .Revision = JSONGetString(document, "revision"),
                            .Title = JSONGetString(document, "title"),
                            .Description = JSONGetString(document, "description"),
                            .OwnerDomain = JSONGetString(document, "ownerDomain"),
                            .OwnerName = JSONGetString(document, "ownerName"),
                            .RootUrl = JSONGetString(document, "rootUrl"),
                            .ServicePath = JSONGetString(document, "servicePath"),
                            .BasePath = JSONGetString(document, "basePath"),
                            .BaseUrl = JSONGetString(document, "baseUrl"),
                            .BatchPath = JSONGetString(document, "batchPath"),
                            .DocumentationLink = JSONGetString(document, "documentationLink"),
                            .Auth = ParseDiscoveryAuth(JSONGetObject(document, "auth")),
                            .Schemas = ParseDiscoverySchemas(JSONGetObject(document, "schemas")),
                            .Parameters = ParseDiscoveryParameters(JSONGetObject(document, "parameters")),
                            .Resources = ParseDiscoveryResources(JSONGetObject(document, "resources"))};
  // The result of this call is not used: it works on the parsed resources in place, so it has to
  // come after the whole tree is built and before the record is returned.
  SeparateSharedPaths(record.Resources);
  return record;
}

// Text that does not parse and text whose root is not an object are treated alike, as a null
// document. The caller gets a record without content, not an error, and has to check a field such
// as Name to tell.
TDiscoveryDocument ParseDiscoveryDocumentFromString(std::string_view text) {
  const std::optional<TJsonValue> value = ParseJSON(text);
  return ParseDiscoveryDocument(value ? value->if_object() : nullptr);
}

TDiscoveryAuth ParseDiscoveryAuth(const TJsonObject* auth) {
  // The scopes lie two levels down, at auth.oauth2.scopes. If "oauth2" is missing, the inner
  // lookup's null is simply passed to the outer one.
  return {ParseOAuth2Scopes(JSONGetObject(JSONGetObject(auth, "oauth2"), "scopes"))};
}

TOAuth2ScopeArray ParseOAuth2Scopes(const TJsonObject* scopes) {
  TOAuth2ScopeArray records;
  if (scopes == nullptr) return records;
  // The member's name is the scope itself, so it is kept even when the value is not an object and
  // has no description to offer. ParseMembers would drop the name in that case.
  for (const auto& [name, value] : *scopes)
    records.push_back({name, JSONGetString(value.if_object(), "description")});
  return records;
}

TDiscoveryParameterArray ParseDiscoveryParameters(const TJsonObject* parameters) {
  return ParseMembers(parameters, ParseDiscoveryParameter);
}

TDiscoveryParameter ParseDiscoveryParameter(const TJsonObject* parameter, std::string_view name) {
  // ParseMembers passes objects only, so this serves direct callers. The other fields then keep
  // the defaults of their type, and Location is not derived from an empty string.
  if (parameter == nullptr) return {.Name = std::string(name)};
  return {.Name = std::string(name),
          .Description = JSONGetString(parameter, "description"),
          .Type = JSONGetString(parameter, "type"),
          .Location = TParamLocationHelper::FromString(JSONGetString(parameter, "location")),
          .Required = JSONGetBoolean(parameter, "required"),
          .Default = JSONGetString(parameter, "default"),
          .Pattern = JSONGetString(parameter, "pattern"),
          .Enum = Strings(parameter, "enum")};
}

TDiscoveryMethodArray ParseDiscoveryMethods(const TJsonObject* methods) {
  // The "id" inside the method, such as "drive.files.list", is preferred to the member's name,
  // such as "list", which is the fallback. The template argument is spelled out because a lambda's
  // type cannot be deduced as a function pointer, though a lambda without captures converts to
  // one.
  return ParseMembers<TDiscoveryMethod>(methods, [](const TJsonObject* method, std::string_view name) {
    return ParseDiscoveryMethod(method, JSONGetString(method, "id", name));
  });
}

TDiscoveryMethod ParseDiscoveryMethod(const TJsonObject* method, std::string_view id) {
  // Read once and used twice: as Path, and as the value of FlatPath when the method has no
  // "flatPath".
  const std::string path = JSONGetString(method, "path");
  return {.Id = std::string(id),
          .Path = path,
          .FlatPath = JSONGetString(method, "flatPath", path),
          .HttpMethod = THttpMethodHelper::FromString(JSONGetString(method, "httpMethod")),
          .Description = JSONGetString(method, "description"),
          .Parameters = ParseDiscoveryParameters(JSONGetObject(method, "parameters")),
          .ParameterOrder = Strings(method, "parameterOrder"),
          .RequestRef = GetJSONRef(JSONGetObject(method, "request")),
          .ResponseRef = GetJSONRef(JSONGetObject(method, "response")),
          .Scopes = Strings(method, "scopes"),
          .SupportsMediaDownload = JSONGetBoolean(method, "supportsMediaDownload"),
          .SupportsMediaUpload = JSONGetBoolean(method, "supportsMediaUpload")};
}

// This function and ParseDiscoveryResource call each other, one round for each level of nesting in
// the document. The recursion ends at a resource without a "resources" object, where ParseMembers
// gets null and returns nothing.
TDiscoveryResourceArray ParseDiscoveryResources(const TJsonObject* resources) {
  return ParseMembers(resources, ParseDiscoveryResource);
}

TDiscoveryResource ParseDiscoveryResource(const TJsonObject* resource, std::string_view name) {
  return {.Name = std::string(name),
          .Methods = ParseDiscoveryMethods(JSONGetObject(resource, "methods")),
          .Resources = ParseDiscoveryResources(JSONGetObject(resource, "resources"))};
}

TDiscoverySchemaArray ParseDiscoverySchemas(const TJsonObject* schemas) {
  return ParseMembers(schemas, ParseDiscoverySchema);
}

TDiscoverySchema ParseDiscoverySchema(const TJsonObject* schema, std::string_view name) {
  // Of the additional properties, just the type and the reference are kept; any deeper structure
  // they describe is not followed.
  const TJsonObject* additional = JSONGetObject(schema, "additionalProperties");
  // A schema's Id is the name it is listed under, not an "id" member within it.
  return {.Id = std::string(name),
          .Type = JSONGetString(schema, "type"),
          .Description = JSONGetString(schema, "description"),
          .Properties = ParseMembers(JSONGetObject(schema, "properties"), ParseSchemaProperty),
          .AdditionalPropertiesType = JSONGetString(additional, "type"),
          .AdditionalPropertiesRef = GetJSONRef(additional)};
}

TSchemaProperty ParseSchemaProperty(const TJsonObject* property, std::string_view name) {
  // In a discovery document, annotations.required lists the ids of the methods that need the
  // property. One entry is enough to set Required, so a property that only "drive.files.update"
  // needs counts as required wherever the schema is used.
  const TJsonArray* requiredBy = JSONGetArray(JSONGetObject(property, "annotations"), "required");
  const std::string description = JSONGetString(property, "description");
  return {.Name = std::string(name),
          .Type = JSONGetString(property, "type"),
          .Description = description,
          .Format = JSONGetString(property, "format"),
          .Ref = GetJSONRef(property),
          .Items = ParseItems(property),
          .Required = requiredBy != nullptr && !requiredBy->empty(),
          .ReadOnly = JSONGetBoolean(property, "readOnly") || IsOutputOnlyDescription(description),
          .Enum = Strings(property, "enum"),
          .EnumDescriptions = Strings(property, "enumDescriptions")};
}

// Some properties are marked as read-only in their prose alone. The mark counts at the start of
// the text, or right after a leading "deprecated:". So "deprecated: output only. The size" passes
// once the first word and the spaces are cut off, while "The size, output only" does not.
bool IsOutputOnlyDescription(std::string_view description) {
  constexpr std::string_view Deprecated = "deprecated:";
  description = kiv::TrimLeft(description);
  if (kiv::StartsWithText(description, Deprecated))
    description = kiv::TrimLeft(description.substr(Deprecated.size()));
  return kiv::StartsWithText(description, "output only") || kiv::StartsWithText(description, "[output only]");
}

TServiceEntryArray ParseServiceEntries(const TJsonObject* directory) {
  TServiceEntryArray entries;
  if (const TJsonArray* items = JSONGetArray(directory, "items")) {
    // An item that is not an object is parsed as null and still adds an entry, so entries and
    // items stay in step.
    for (const TJsonValue& item : *items) entries.push_back(ParseServiceEntry(item.if_object()));
  }
  return entries;
}

// DiscoveryRestUrl may end up empty; ProcessService then logs a warning and reports the entry as
// failed.
TServiceEntry ParseServiceEntry(const TJsonObject* entry) {
  return {.Kind = JSONGetString(entry, "kind"),
          .Id = JSONGetString(entry, "id"),
          .Name = JSONGetString(entry, "name"),
          .Version = JSONGetString(entry, "version"),
          .Title = JSONGetString(entry, "title"),
          .Description = JSONGetString(entry, "description"),
          .DiscoveryRestUrl = JSONGetString(entry, "discoveryRestUrl"),
          .DocumentationLink = JSONGetString(entry, "documentationLink"),
          .Preferred = JSONGetBoolean(entry, "preferred")};
}

}  // namespace trevi
