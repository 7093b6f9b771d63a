/*
 * Carries the "format" of array items past the conversion in two passes: one notes each format
 * with its schema, property and nesting level, the other follows the same path in the OpenAPI tree
 * and fills it in. A step that is missing on either side means that there is nothing to do, not a
 * failure.
 */
#include "formats.h"

namespace drelgen {
namespace {

using trevi::TJsonObject;

// Null in gives null out, and a member that is not an object gives null too, so that lookups can
// be nested without a check between them.
TJsonObject* FindObject(TJsonObject* object, std::string_view name) {
  if (object == nullptr) return nullptr;
  const auto found = object->find(name);
  return found != object->end() ? found->value().if_object() : nullptr;
}

}  // namespace

TItemFormats CollectItemFormats(const TJsonObject& discovery) {
  TItemFormats formats;
  const TJsonObject* schemas = kiv::FindObject(discovery, "schemas");
  if (schemas == nullptr) return formats;
  for (const auto& [name, schema] : *schemas) {
    const TJsonObject* properties =
        schema.is_object() ? kiv::FindObject(schema.get_object(), "properties") : nullptr;
    if (properties == nullptr) continue;
    for (const auto& [property, value] : *properties) {
      const TJsonObject* items = value.is_object() ? kiv::FindObject(value.get_object(), "items") : nullptr;
      // For an array of arrays whose inner items are "int64", the outer "items" has no format and
      // adds nothing; the inner one is noted with level 1.
      for (size_t level = 0; items != nullptr; items = kiv::FindObject(*items, "items"), ++level) {
        if (const std::optional<std::string_view> format = kiv::FindString(*items, "format"))
          formats.push_back({std::string(name), std::string(property), level, std::string(*format)});
      }
    }
  }
  return formats;
}

void AddItemFormats(const TItemFormats& formats, TJsonObject& openApi) {
  TJsonObject* schemas = FindObject(FindObject(&openApi, "components"), "schemas");
  for (const TItemFormat& format : formats) {
    TJsonObject* items = FindObject(
        FindObject(FindObject(FindObject(schemas, format.Schema), "properties"), format.Property), "items");
    for (size_t level = 0; level < format.Level; ++level) items = FindObject(items, "items");
    if (items != nullptr && !items->contains("format") && !items->contains("$ref"))
      (*items)["format"] = format.Format;
  }
}

}  // namespace drelgen
