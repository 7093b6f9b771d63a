// Objects as JSON, through their published properties (target kiv::reflect_json). This is a stored format:
//
//   collection, string list     an array of its items or lines
//   any other object            an object with a member for each published property, ancestors' first
//   enumeration                 its name, or its ordinal if it has none
//   set                         an array of its elements
//   character                   a string, empty for NUL
//   TDateTime, TDate, TTime     ISO 8601, to the millisecond
//   TCurrency                   an exact decimal string
//   TVariant                    the nearest plain JSON value
//   null                        no object, a plain pointer to a component, or a property that is not stored

#pragma once

#include <kiv/core/object.h>
#include <kiv/json/json.h>

namespace kiv {

// Raises EJsonError if objects are nested deeper than MaxJsonDepth, as those in a cycle are, and
// EPropertyError for a property of a kind that has no JSON form.
TJsonValue ObjectToJson(const TObject& object);

// Passes over nulls, unknown names and read-only values, and creates an object for a property that has none.
// A value that does not fit raises EConvertError: then a collection has its old items again, while the
// properties of any other object that were set before stay set.
void JsonToObject(const TJsonValue& value, TObject& object);

}  // namespace kiv
