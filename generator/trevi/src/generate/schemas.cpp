#include <trevi/generate.h>

#include "generate/members.h"

namespace trevi {
namespace {

bool TakesFormat(std::string_view type) { return type == "string" || type == "integer" || type == "number"; }

bool IsJsonType(std::string_view type) {
  return TakesFormat(type) || type == "boolean" || type == "array" || type == "object";
}

}  // namespace

TJsonObject GetOpenAPIType(std::string_view type, std::string_view format) {
  if (!IsJsonType(type)) return ObjectWith("type", type == "any" ? "object" : "string");
  TJsonObject object{{"type", type}};
  if (TakesFormat(type)) AddUnlessEmpty(object, "format", format);
  return object;
}

TJsonObject GenerateItemsObject(const TSchemaItemDefArray& items, size_t level) {
  const TSchemaItemDef item = level < items.size() ? items[level] : TSchemaItemDef();
  if (!item.Ref.empty()) return SchemaRef(item.Ref);
  if (item.Type.empty() || item.Type == "any") return ObjectWith("type", "any");
  if (!IsJsonType(item.Type) && !kiv::Contains(item.Type, '.')) return SchemaRef(item.Type);

  TJsonObject object{{"type", item.Type}};
  if (item.Type == "array") AddMember(object, "items", GenerateItemsObject(items, level + 1));
  return object;
}

TJsonObject GenerateSchemaProperty(const TSchemaProperty& property) {
  if (!property.Ref.empty()) {
    TJsonObject reference = SchemaRef(property.Ref);
    AddIfTrue(reference, "readOnly", property.ReadOnly);
    return reference;
  }

  TJsonObject object = GetOpenAPIType(property.Type, property.Format);
  AddUnlessEmpty(object, "description", property.Description);
  AddIfTrue(object, "readOnly", property.ReadOnly);
  if (property.Type == "array" && !property.Items.empty())
    AddMember(object, "items", GenerateItemsObject(property.Items, 0));
  AddUnlessEmpty(object, "enum", ArrayOf(property.Enum));
  return object;
}

TJsonObject GenerateOpenAPISchema(const TDiscoverySchema& schema) {
  TJsonObject properties;
  TJsonArray required;
  for (const TSchemaProperty& property : schema.Properties) {
    AddMember(properties, property.Name, GenerateSchemaProperty(property));
    if (property.Required) required.emplace_back(property.Name);
  }

  TJsonObject object{{"type", schema.Type.empty() ? "object" : schema.Type}};
  AddUnlessEmpty(object, "description", schema.Description);
  AddUnlessEmpty(object, "properties", std::move(properties));
  AddUnlessEmpty(object, "required", std::move(required));
  if (!schema.AdditionalPropertiesRef.empty()) {
    AddMember(object, "additionalProperties", SchemaRef(schema.AdditionalPropertiesRef));
  } else if (!schema.AdditionalPropertiesType.empty()) {
    AddMember(object, "additionalProperties", GetOpenAPIType(schema.AdditionalPropertiesType, ""));
  }
  return object;
}

TJsonObject GenerateOpenAPISchemas(const TDiscoverySchemaArray& schemas) {
  TJsonObject object;
  for (const TDiscoverySchema& schema : schemas) AddMember(object, schema.Id, GenerateOpenAPISchema(schema));
  return object;
}

}  // namespace trevi
