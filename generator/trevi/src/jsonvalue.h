// A value that may be absent or of another kind, as the kind that is wanted.

#pragma once

#include <kiv/core/arithmetic.h>
#include <trevi/json.h>

namespace trevi {

inline std::string StringOr(const TJsonValue* value, std::string_view fallback) {
  return std::string(value != nullptr && value->is_string() ? std::string_view(value->get_string())
                                                            : fallback);
}

inline double FloatOr(const TJsonValue* value, double fallback) {
  return value != nullptr && value->is_number() ? value->to_number<double>() : fallback;
}

inline int IntegerOr(const TJsonValue* value, int fallback) { return kiv::Round(FloatOr(value, fallback)); }

inline bool BooleanOr(const TJsonValue* value, bool fallback) {
  return value != nullptr && value->is_bool() ? value->get_bool() : fallback;
}

}  // namespace trevi
