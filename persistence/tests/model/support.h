#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <ledra/persister/extrtti.h>

namespace ledra {

// Whether `action` raises an E whose message holds `part`.
template <class E>
testing::AssertionResult Raises(std::string_view part, auto action) {
  try {
    action();
  } catch (const E& error) {
    if (Contains(error.what(), part)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "The message is: " << error.what();
  }
  return testing::AssertionFailure() << "Nothing was raised";
}

// The column names, each key with a star.
inline std::string ColumnsOf(const TOPFieldMapList& fieldMap) {
  TUTF8StringArray names;
  for (const TOPFieldMap& entry : fieldMap)
    names.push_back(entry.FieldName() + (entry.Has(foInKey) ? "*" : ""));
  return Join(names, " ");
}

}  // namespace ledra
