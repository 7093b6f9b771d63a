/*
 * Reads members of a JSON object and turns every mismatch into an error that names the key and its
 * place. The typed Read functions and Array go through Find, which tells an absent key from a
 * value of the wrong type. Nodes, arrays and string views refer to the parsed document and copy
 * nothing, so they are valid only as long as it is.
 */
#include "mapping/node.h"

#include <algorithm>

namespace ledra {

// `convert` returns a pointer, null for a wrong type. A null result therefore means only that the
// key is absent, as a wrong type has raised. The return type is deduced, so this must stand above
// its callers.
template <class TConvert>
auto TMappingNode::Find(std::string_view key, std::string_view typeName, TConvert convert) const {
  const TJsonValue* value = FObject.if_contains(key);
  const auto* converted = value != nullptr ? convert(*value) : nullptr;
  if (value != nullptr && converted == nullptr) Raise(SErrMappingKeyType, key, Context, typeName);
  return converted;
}

void TMappingNode::CheckKeys(TKeys allowed) const {
  for (const auto& member : FObject) {
    const std::string_view key = member.key();
    // The comparison is exact, so "Table" is rejected where "table" is allowed.
    if (std::ranges::count(allowed, key) == 0) Raise(SErrMappingUnknownKey, key, Context);
  }
}

TMappingNode TMappingNode::Child(std::string_view key, const TJsonValue& value, std::string context) const {
  // Names this node's context, since the value is a faulty member of it.
  if (!value.is_object()) Raise(SErrMappingKeyType, key, Context, "object");
  return {FRaiser, value.get_object(), std::move(context)};
}

std::optional<TMappingNode> TMappingNode::Object(std::string_view key) const {
  const TJsonValue* value = FObject.if_contains(key);
  return value != nullptr ? std::optional(Child(key, *value, std::string(key))) : std::nullopt;
}

TMappingNode TMappingNode::Element(std::string_view key, const TJsonValue& value, std::string context,
                                   TKeys allowed) const {
  // `context` is still needed for this message, so it is moved from only afterwards.
  if (!value.is_object()) Raise(SErrMappingKeyType, key, context, "object");
  TMappingNode element(FRaiser, value.get_object(), std::move(context));
  element.CheckKeys(allowed);
  return element;
}

const TJsonArray* TMappingNode::Array(std::string_view key) const {
  return Find(key, "array", [](const TJsonValue& value) { return value.if_array(); });
}

std::optional<std::vector<std::string_view>> TMappingNode::Strings(std::string_view key) const {
  const TJsonArray* array = Array(key);
  // Callers can tell an absent key from an empty array, which gives an empty vector.
  if (array == nullptr) return std::nullopt;
  std::vector<std::string_view> strings;
  for (const TJsonValue& element : *array) {
    if (!element.is_string()) Raise(SErrMappingKeyType, key, Context, "string");
    strings.push_back(element.get_string());
  }
  return strings;
}

std::string TMappingNode::RequiredString(std::string_view key) const {
  std::string text;
  // Only absence is an error here. An empty string passes.
  if (!Read(key, text)) Raise(SErrMappingMissingKey, key, Context);
  return text;
}

bool TMappingNode::Read(std::string_view key, std::string& target) const {
  const auto* text = Find(key, "string", [](const TJsonValue& value) { return value.if_string(); });
  if (text != nullptr) target = std::string_view(*text);
  return text != nullptr;
}

bool TMappingNode::Read(std::string_view key, int& target) const {
  const int64_t* number = Find(key, "integer", [](const TJsonValue& value) {
    // The type is tested before the value is fetched. A number beyond 32 bits, such as 2147483648,
    // counts as a wrong type and raises instead of being cut off.
    return value.is_int64() && std::in_range<int32_t>(value.get_int64()) ? value.if_int64() : nullptr;
  });
  if (number != nullptr) target = static_cast<int>(*number);
  return number != nullptr;
}

bool TMappingNode::Read(std::string_view key, bool& target) const {
  const bool* flag = Find(key, "boolean", [](const TJsonValue& value) { return value.if_bool(); });
  if (flag != nullptr) target = *flag;
  return flag != nullptr;
}

bool TMappingNode::Read(std::string_view key, TVariant& target) const {
  // Arrays and objects are refused.
  const TJsonValue* value = Find(key, "string, number, boolean or null",
                                 [](const TJsonValue& any) { return any.is_primitive() ? &any : nullptr; });
  if (value == nullptr) return false;
  // Stays so for a JSON null, which counts as present and returns true. An absent key has returned
  // already, with the target unchanged.
  target = nullptr;
  // A value has one type, so at most one of these tests holds.
  if (value->is_int64()) target = value->get_int64();
  if (value->is_uint64()) target = value->get_uint64();
  if (value->is_double()) target = value->get_double();
  if (value->is_bool()) target = value->get_bool();
  if (value->is_string()) target = TVariant::WideString(std::string(value->get_string()));
  return true;
}

}  // namespace ledra
