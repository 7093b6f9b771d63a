// JSON documents (RFC 8259), as a thin layer on the values of Boost.JSON.
//
// Objects keep their members in order and find them by hash; remove one with stable_erase, since erase
// reorders. Signed, unsigned and floating numbers stay apart, and every double reads back exactly. Always
// parse and write through the functions here: Boost's own round doubles and let a repeated name pass.
//
// Construct values with parentheses or "=": TJsonValue{1} is an array.

#pragma once

#include <boost/json/value.hpp>

#include <optional>
#include <string>
#include <string_view>

#include <kiv/core/errors.h>

namespace kiv {

using TJsonValue = boost::json::value;
using TJsonObject = boost::json::object;
using TJsonArray = boost::json::array;

// How many arrays and objects may enclose a value that is read or written.
inline constexpr size_t MaxJsonDepth = 512;

class EJsonError : public EError {
 public:
  using EError::EError;
};

// The message gives the line and column.
class EJsonSyntaxError : public EJsonError {
 public:
  using EJsonError::EJsonError;
};

// Reads UTF-8 text, after a byte-order mark if there is one. Text that is empty or only white space holds no
// value, which differs from null. Raises EJsonSyntaxError for anything else that is not one JSON value, for a
// name that an object has twice, and for nesting beyond MaxJsonDepth.
std::optional<TJsonValue> ParseJson(std::string_view text);

struct TJsonStyle {
  int Indent = 0;  // Blanks for each level; 0 gives one line without any.
  // "1.5e+00" instead of "1.5". Either way a double never looks like an integer.
  bool ScientificDoubles = false;
};

// The text of a value, with no line break after it. Bytes of a string that are not UTF-8 become U+FFFD.
// Raises EJsonError for NaN, an infinity, or nesting beyond MaxJsonDepth.
std::string JsonText(const TJsonValue& value, TJsonStyle style = {});
std::string JsonText(const TJsonObject& object, TJsonStyle style = {});
std::string JsonText(const TJsonArray& array, TJsonStyle style = {});

// Appends `text` as a JSON string, with its quotes.
void AppendJsonString(std::string& output, std::string_view text);

// Appends a member and returns its value, which stays valid until the object next changes. Raises EJsonError
// if the name is taken.
TJsonValue& AddMember(TJsonObject& object, std::string_view name, TJsonValue value);

// The member of that name, if it is there and of that kind. They borrow from `object`.
const TJsonObject* FindObject(const TJsonObject& object, std::string_view name);
const TJsonArray* FindArray(const TJsonObject& object, std::string_view name);
std::optional<std::string_view> FindString(const TJsonObject& object, std::string_view name);

}  // namespace kiv
