/*
 * Adds members to JSON objects and looks them up by name and kind. The finders share one pattern:
 * if_contains yields null for a missing name, and a kind test follows, so callers cannot tell a
 * missing member from one of another kind.
 */
#include <kiv/core/format.h>
#include <kiv/json/json.h>

namespace kiv {

TJsonValue& AddMember(TJsonObject& object, std::string_view name, TJsonValue value) {
  // emplace leaves an existing member alone, so a refused duplicate does not change the object.
  const auto [member, added] = object.emplace(name, std::move(value));
  if (!added) throw EJsonError(Format("Duplicate object member: \"%s\"", name));
  return member->value();
}

const TJsonObject* FindObject(const TJsonObject& object, std::string_view name) {
  const TJsonValue* member = object.if_contains(name);
  return member != nullptr ? member->if_object() : nullptr;
}

const TJsonArray* FindArray(const TJsonObject& object, std::string_view name) {
  const TJsonValue* member = object.if_contains(name);
  return member != nullptr ? member->if_array() : nullptr;
}

std::optional<std::string_view> FindString(const TJsonObject& object, std::string_view name) {
  const TJsonValue* member = object.if_contains(name);
  if (member == nullptr || !member->is_string()) return std::nullopt;
  return std::string_view(member->get_string());
}

}  // namespace kiv
