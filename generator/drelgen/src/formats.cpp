#include "formats.h"

namespace drelgen {
namespace {

using trevi::TJsonObject;

TJsonObject* FindObject(TJsonObject* object, std::string_view name) {
  if (object == nullptr) return nullptr;
  const auto found = object->find(name);
  return found != object->end() ? found->value().if_object() : nullptr;
}

void CopyItemFormats(const TJsonObject* from, TJsonObject* to) {
  for (; from != nullptr && to != nullptr;
       from = kiv::FindObject(*from, "items"), to = FindObject(to, "items")) {
    const std::optional<std::string_view> format = kiv::FindString(*from, "format");
    if (format && !to->contains("format") && !to->contains("$ref")) (*to)["format"] = *format;
  }
}

}  // namespace

void AddItemFormats(const TJsonObject& discovery, TJsonObject& openApi) {
  const TJsonObject* schemas = kiv::FindObject(discovery, "schemas");
  TJsonObject* targets = FindObject(FindObject(&openApi, "components"), "schemas");
  if (schemas == nullptr || targets == nullptr) return;
  for (const auto& [name, schema] : *schemas) {
    const TJsonObject* properties =
        schema.is_object() ? kiv::FindObject(schema.get_object(), "properties") : nullptr;
    TJsonObject* targetProperties = FindObject(FindObject(targets, name), "properties");
    if (properties == nullptr || targetProperties == nullptr) continue;
    for (const auto& [property, value] : *properties) {
      if (!value.is_object()) continue;
      CopyItemFormats(kiv::FindObject(value.get_object(), "items"),
                      FindObject(FindObject(targetProperties, property), "items"));
    }
  }
}

}  // namespace drelgen
