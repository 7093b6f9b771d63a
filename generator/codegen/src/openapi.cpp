/*
 * Reads an OpenAPI document from JSON into the plain structures of TOpenAPI. ReadFromString parses
 * the text and hands the root object to Read, which collects the server's address, the operations
 * under the paths and the schemas under the components. References are cut down to the name of a
 * schema but not followed; whether that schema exists shows only when the model looks it up. Parts
 * that the document leaves out stay empty, while references of another kind raise ECodeGen.
 */
#include <kivcodegen/openapi.h>

#include <algorithm>

#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <trevi/json.h>

namespace kivcodegen {
namespace {

using kiv::TJsonArray;
using kiv::TJsonObject;
using trevi::JSONGetArray;
using trevi::JSONGetBoolean;
using trevi::JSONGetObject;
using trevi::JSONGetString;

constexpr std::string_view SchemaPrefix = "#/components/schemas/";
constexpr std::string_view Verbs[] = {"get", "post", "put", "delete", "patch", "options", "head", "trace"};

// "#/components/schemas/Pet" gives "Pet". No reference gives an empty string, which callers take
// as "none"; a reference to any other place stops the run.
std::string ReadRef(const TJsonObject* schema) {
  const std::string ref = trevi::GetJSONRef(schema);
  if (ref.empty()) return ref;
  if (!ref.starts_with(SchemaPrefix)) throw ECodeGen(kiv::Format("Unsupported reference: %s", ref));
  return ref.substr(SchemaPrefix.size());
}

// Declared ahead because ReadSchema and ReadSchemas call each other for nested properties.
std::vector<TSchema> ReadSchemas(const TJsonObject* schemas);

// Recurses into properties and items, but only notes the name of a reference, so schemas that
// refer to each other do not send it round in circles.
TSchema ReadSchema(const TJsonObject* object, std::string_view name = {}) {
  TSchema schema{.Name = std::string(name),
                 .Ref = ReadRef(object),
                 .Type = JSONGetString(object, "type"),
                 .Format = JSONGetString(object, "format"),
                 .ReadOnly = JSONGetBoolean(object, "readOnly"),
                 .Enum = trevi::JSONArrayToStringArray(JSONGetArray(object, "enum")),
                 .Properties = ReadSchemas(JSONGetObject(object, "properties"))};
  // The default is kept as text whatever its JSON type, and is set only if the key is present.
  if (trevi::JSONHasKey(object, "default")) schema.Default = trevi::JSONAsText(object->at("default"));
  // Items holds one schema or none. A vector is used since a TSchema cannot contain another one
  // directly.
  if (const TJsonObject* items = JSONGetObject(object, "items")) schema.Items.push_back(ReadSchema(items));
  return schema;
}

std::vector<TSchema> ReadSchemas(const TJsonObject* schemas) {
  std::vector<TSchema> list;
  if (schemas == nullptr) return list;
  list.reserve(schemas->size());
  for (const auto& [name, value] : *schemas) list.push_back(ReadSchema(value.if_object(), name));
  return list;
}

std::vector<TParameter> ReadParameters(const TJsonArray* parameters) {
  std::vector<TParameter> list;
  if (parameters == nullptr) return list;
  for (const kiv::TJsonValue& value : *parameters) {
    const TJsonObject* parameter = value.if_object();
    list.push_back({.Name = JSONGetString(parameter, "name"),
                    .InPath = JSONGetString(parameter, "in") == "path",
                    .Required = JSONGetBoolean(parameter, "required"),
                    .Schema = ReadSchema(JSONGetObject(parameter, "schema"))});
  }
  return list;
}

// The schema of a request body or a response.
std::string ReadContentRef(const TJsonObject* message) {
  // Only a reference under "application/json" counts; a schema written out in place gives an empty
  // name. The getters are nested without checks in between, so they have to accept a null object.
  return ReadRef(
      JSONGetObject(JSONGetObject(JSONGetObject(message, "content"), "application/json"), "schema"));
}

void ReadPathItem(std::string_view path, const TJsonObject& item, std::vector<TOperation>& operations) {
  for (const auto& [verb, value] : item) {
    const TJsonObject* operation = value.if_object();
    // A path item may also hold members that are no operations, such as "summary" or "parameters".
    // The keys are compared in lower case, and the verb is stored in upper case, as "GET". Of the
    // responses only "200" is read.
    if (operation == nullptr || std::ranges::count(Verbs, std::string_view(verb)) == 0) continue;
    operations.push_back(
        {.Id = JSONGetString(operation, "operationId"),
         .Verb = kiv::UpperCase(verb),
         .Path = std::string(path),
         .Parameters = ReadParameters(JSONGetArray(operation, "parameters")),
         .RequestRef = ReadContentRef(JSONGetObject(operation, "requestBody")),
         .ResponseRef = ReadContentRef(JSONGetObject(JSONGetObject(operation, "responses"), "200"))});
  }
}

}  // namespace

TOpenAPI TOpenAPIReader::Read(const TJsonObject& document) {
  TOpenAPI api;
  if (const TJsonArray* servers = JSONGetArray(&document, "servers");
      servers != nullptr && !servers->empty()) {
    api.ServerUrl = JSONGetString(servers->front().if_object(), "url");
  }
  if (const TJsonObject* paths = JSONGetObject(&document, "paths")) {
    // Counts every member of each path item, also those that ReadPathItem skips, so it is an upper
    // bound that spares the list from growing step by step.
    size_t count = 0;
    for (const auto& member : *paths)
      count += member.value().is_object() ? member.value().get_object().size() : 0;
    api.Operations.reserve(count);
    for (const auto& [path, item] : *paths) {
      if (item.is_object()) ReadPathItem(path, item.get_object(), api.Operations);
    }
  }
  if (const TJsonObject* components = JSONGetObject(&document, "components")) {
    // Components is set as soon as the key exists, even if it has no schemas. Users of the list
    // therefore check both the optional and the list.
    api.Components = TComponents{ReadSchemas(JSONGetObject(components, "schemas"))};
  }
  return api;
}

TOpenAPI TOpenAPIReader::ReadFromString(std::string_view text) {
  const std::optional<kiv::TJsonValue> value = kiv::ParseJson(text);
  if (!value || !value->is_object()) throw ECodeGen("An OpenAPI document must be a JSON object");
  return Read(value->get_object());
}

}  // namespace kivcodegen
