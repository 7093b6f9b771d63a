#include <trevi/json.h>

#include <kiv/core/files.h>
#include <kiv/core/format.h>
#include <trevi/output.h>

#include "jsonvalue.h"

namespace trevi {
namespace {

const TJsonValue* Member(const TJsonObject* object, std::string_view key) {
  return object != nullptr ? object->if_contains(key) : nullptr;
}

}  // namespace

std::optional<TJsonValue> ParseJSON(std::string_view text) try {
  return kiv::ParseJson(text);
} catch (const kiv::EJsonError& error) {
  throw EJsonParseException(kiv::Format("Failed to parse JSON: %s", error.what()));
}

bool TryParseJSON(std::string_view text, std::optional<TJsonValue>& value) try {
  value = kiv::ParseJson(text);
  return true;
} catch (const kiv::EJsonError&) {
  return false;
}

std::optional<TJsonValue> ParseJSONFile(std::string_view fileName) {
  if (!kiv::FileExists(fileName)) throw EJsonException(kiv::Format("File not found: %s", fileName));
  return kiv::ParseJson(kiv::ReadFile(fileName));
}

std::string JSONGetString(const TJsonObject* object, std::string_view key, std::string_view fallback) {
  return StringOr(Member(object, key), fallback);
}

int JSONGetInteger(const TJsonObject* object, std::string_view key, int fallback) {
  return IntegerOr(Member(object, key), fallback);
}

double JSONGetFloat(const TJsonObject* object, std::string_view key, double fallback) {
  return FloatOr(Member(object, key), fallback);
}

bool JSONGetBoolean(const TJsonObject* object, std::string_view key, bool fallback) {
  return BooleanOr(Member(object, key), fallback);
}

const TJsonObject* JSONGetObject(const TJsonObject* object, std::string_view key) {
  return object != nullptr ? kiv::FindObject(*object, key) : nullptr;
}

const TJsonArray* JSONGetArray(const TJsonObject* object, std::string_view key) {
  return object != nullptr ? kiv::FindArray(*object, key) : nullptr;
}

bool JSONHasKey(const TJsonObject* object, std::string_view key) { return Member(object, key) != nullptr; }

std::string JSONAsText(const TJsonValue& value) {
  return value.is_string() ? std::string(value.get_string()) : kiv::JsonText(value);
}

TStringArray JSONArrayToStringArray(const TJsonArray* array) {
  TStringArray texts;
  if (array == nullptr) return texts;
  for (const TJsonValue& element : *array) texts.push_back(JSONAsText(element));
  return texts;
}

std::optional<TJsonValue> CloneJSON(const TJsonValue* value) {
  if (value == nullptr) return std::nullopt;
  return *value;
}

std::string JSONToString(const TJsonValue* value, bool formatted) {
  return value != nullptr ? kiv::JsonText(*value, {.Indent = formatted ? 2 : 0}) : "null";
}

void JSONToFile(const TJsonValue* value, std::string_view fileName, bool formatted) {
  WriteOutputFile(fileName, JSONToString(value, formatted));
}

bool IsJSONRef(const TJsonObject* object) { return JSONHasKey(object, "$ref"); }

std::string GetJSONRef(const TJsonObject* object) { return JSONGetString(object, "$ref"); }

TJsonObject CreateJSONRef(std::string_view ref) { return {{"$ref", ref}}; }

}  // namespace trevi
