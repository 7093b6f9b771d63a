// Addressing a value inside a tree, by a dotted path or by a JSON pointer.

#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>
#include <trevi/json.h>

#include "jsonvalue.h"

namespace trevi {
namespace {

// What stands between the brackets of an index segment; empty for a member's name.
std::string_view IndexText(std::string_view segment) {
  const bool isIndex = segment.size() > 2 && segment.starts_with('[') && segment.ends_with(']');
  return isIndex ? segment.substr(1, segment.size() - 2) : std::string_view();
}

const TJsonValue* ElementOf(const TJsonValue& value, std::string_view indexText) {
  const int index = kiv::ParseIntOr(indexText, -1);
  return value.is_array() && index >= 0 ? value.get_array().if_contains(index) : nullptr;
}

const TJsonValue* MemberOf(const TJsonValue& value, std::string_view name) {
  return value.is_object() ? value.get_object().if_contains(name) : nullptr;
}

TStringArray TokensOf(std::string_view pointer) {
  TStringArray tokens;
  for (const std::string_view token : kiv::Split(pointer.substr(1), '/'))
    tokens.push_back(UnescapeJSONPointer(token));
  return tokens;
}

}  // namespace

TStringArray SplitJSONPath(std::string_view path) {
  TStringArray segments;
  std::string pending;
  const auto finishName = [&] {
    if (!pending.empty()) segments.push_back(pending);
    pending.clear();
  };

  bool inBrackets = false;
  for (const char c : path) {
    if (c == '[' || (c == '.' && !inBrackets)) {
      finishName();
      inBrackets = c == '[';
    } else if (c == ']' && inBrackets) {
      segments.push_back(kiv::Concat("[", pending, "]"));
      pending.clear();
      inBrackets = false;
    } else {
      pending += c;
    }
  }
  finishName();
  return segments;
}

const TJsonValue* JSONPathGet(const TJsonValue* root, std::string_view path) {
  if (path.empty()) return nullptr;
  const TJsonValue* value = root;
  for (const std::string& segment : SplitJSONPath(path)) {
    if (value == nullptr) break;
    const std::string_view index = IndexText(segment);
    value = index.empty() ? MemberOf(*value, segment) : ElementOf(*value, index);
  }
  return value;
}

std::string JSONPathGetString(const TJsonValue* root, std::string_view path, std::string_view fallback) {
  return StringOr(JSONPathGet(root, path), fallback);
}

int JSONPathGetInteger(const TJsonValue* root, std::string_view path, int fallback) {
  return IntegerOr(JSONPathGet(root, path), fallback);
}

bool JSONPathGetBoolean(const TJsonValue* root, std::string_view path, bool fallback) {
  return BooleanOr(JSONPathGet(root, path), fallback);
}

bool JSONPathExists(const TJsonValue* root, std::string_view path) {
  return JSONPathGet(root, path) != nullptr;
}

std::string EscapeJSONPointer(std::string_view token) {
  return kiv::ReplaceAll(kiv::ReplaceAll(token, "~", "~0"), "/", "~1");
}

std::string UnescapeJSONPointer(std::string_view token) {
  return kiv::ReplaceAll(kiv::ReplaceAll(token, "~1", "/"), "~0", "~");
}

const TJsonValue* JSONPointerGet(const TJsonValue* root, std::string_view pointer) {
  if (pointer.empty()) return root;
  if (!pointer.starts_with('/')) return nullptr;
  const TJsonValue* value = root;
  for (const std::string& token : TokensOf(pointer)) {
    if (value == nullptr) break;
    value = value->is_array() ? ElementOf(*value, token) : MemberOf(*value, token);
  }
  return value;
}

bool JSONPointerExists(const TJsonValue* root, std::string_view pointer) {
  return JSONPointerGet(root, pointer) != nullptr;
}

std::string JSONPointerToPath(std::string_view pointer) {
  return pointer.starts_with('/') ? kiv::Join(TokensOf(pointer), ".") : std::string(pointer);
}

std::string PathToJSONPointer(std::string_view path) {
  std::string pointer;
  for (const std::string& segment : SplitJSONPath(path)) {
    const std::string_view index = IndexText(segment);
    pointer += kiv::Concat("/", index.empty() ? EscapeJSONPointer(segment) : index);
  }
  return pointer;
}

}  // namespace trevi
