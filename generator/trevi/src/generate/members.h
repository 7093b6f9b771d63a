// Building the objects of an OpenAPI document, most of whose members are written only when they have content.

#pragma once

#include <kiv/core/text.h>
#include <trevi/json.h>

namespace trevi {

using kiv::AddMember;

// For a string, an array or an object.
template <class T>
void AddUnlessEmpty(TJsonObject& object, std::string_view name, T&& value) {
  if (!value.empty()) AddMember(object, name, TJsonValue(std::forward<T>(value)));
}

inline void AddIfTrue(TJsonObject& object, std::string_view name, bool value) {
  if (value) AddMember(object, name, true);
}

inline TJsonObject ObjectWith(std::string_view name, TJsonValue value) {
  TJsonObject object;
  AddMember(object, name, std::move(value));
  return object;
}

inline TJsonArray ArrayWith(TJsonValue element) {
  TJsonArray array;
  array.push_back(std::move(element));
  return array;
}

inline TJsonArray ArrayOf(const TStringArray& texts) { return TJsonArray(texts.begin(), texts.end()); }

inline TJsonObject SchemaRef(std::string_view name) {
  return CreateJSONRef(kiv::Concat("#/components/schemas/", name));
}

}  // namespace trevi
