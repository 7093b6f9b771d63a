// Lenient access to JSON trees: what is missing, null or of another kind gives a default, never an error.
//
// Pointers that these functions take may be null; those that they return borrow from the tree.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <kiv/json/json.h>
#include <trevi/types.h>

namespace trevi {

using kiv::TJsonArray;
using kiv::TJsonObject;
using kiv::TJsonValue;

class EJsonException : public ETrevi {
 public:
  using ETrevi::ETrevi;
};

class EJsonParseException : public EJsonException {
 public:
  using EJsonException::EJsonException;
};

// For callers; nothing here raises it.
class EJsonPathException : public EJsonException {
 public:
  using EJsonException::EJsonException;
};

// Empty text holds no value. ParseJSON raises EJsonParseException where TryParseJSON returns false.
std::optional<TJsonValue> ParseJSON(std::string_view text);
bool TryParseJSON(std::string_view text, std::optional<TJsonValue>& value);

// Raises EJsonException if the file does not exist, and kiv::EJsonSyntaxError if it is not JSON.
std::optional<TJsonValue> ParseJSONFile(std::string_view fileName);

// The members of an object. A number is rounded and saturated to become an integer.
std::string JSONGetString(const TJsonObject* object, std::string_view key, std::string_view fallback = {});
int JSONGetInteger(const TJsonObject* object, std::string_view key, int fallback = 0);
double JSONGetFloat(const TJsonObject* object, std::string_view key, double fallback = 0);
bool JSONGetBoolean(const TJsonObject* object, std::string_view key, bool fallback = false);
const TJsonObject* JSONGetObject(const TJsonObject* object, std::string_view key);
const TJsonArray* JSONGetArray(const TJsonObject* object, std::string_view key);
bool JSONHasKey(const TJsonObject* object, std::string_view key);

// A string's text, or the JSON text of anything else; and that for each element.
std::string JSONAsText(const TJsonValue& value);
TStringArray JSONArrayToStringArray(const TJsonArray* array);

// Dotted paths. "items[0].name" has the segments "items", "[0]" and "name".
TStringArray SplitJSONPath(std::string_view path);
const TJsonValue* JSONPathGet(const TJsonValue* root, std::string_view path);
std::string JSONPathGetString(const TJsonValue* root, std::string_view path, std::string_view fallback = {});
int JSONPathGetInteger(const TJsonValue* root, std::string_view path, int fallback = 0);
bool JSONPathGetBoolean(const TJsonValue* root, std::string_view path, bool fallback = false);
bool JSONPathExists(const TJsonValue* root, std::string_view path);

// JSON pointers (RFC 6901), except that "/" too stands for the root.
std::string EscapeJSONPointer(std::string_view token);
std::string UnescapeJSONPointer(std::string_view token);
const TJsonValue* JSONPointerGet(const TJsonValue* root, std::string_view pointer);
bool JSONPointerExists(const TJsonValue* root, std::string_view pointer);

// "/a/b/3" becomes "a.b.3", and "a.b[3]" becomes "/a/b/3".
std::string JSONPointerToPath(std::string_view pointer);
std::string PathToJSONPointer(std::string_view path);

inline TJsonObject CreateJSONObject() { return {}; }
inline TJsonArray CreateJSONArray() { return {}; }
std::optional<TJsonValue> CloneJSON(const TJsonValue* value);

// Compact, or indented by two blanks; no line break follows.
std::string JSONToString(const TJsonValue* value, bool formatted = false);
void JSONToFile(const TJsonValue* value, std::string_view fileName, bool formatted = false);

// Objects of the form {"$ref": ...}.
bool IsJSONRef(const TJsonObject* object);
std::string GetJSONRef(const TJsonObject* object);
TJsonObject CreateJSONRef(std::string_view ref);

}  // namespace trevi
