// Hash tables with string keys, in which a std::string_view is looked up without being copied.

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <kiv/core/hash.h>
#include <kiv/core/text.h>

namespace kiv {

struct TStringHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
};

// Hash, equality and order that ignore ASCII case.
struct TTextHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const {
    uint64_t hash = FnvBasis64;
    for (const char c : key) hash = (hash ^ static_cast<uint8_t>(LowerCase(c))) * FnvPrime64;
    return hash;
  }
};

struct TTextEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }
};

struct TTextLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};

// Keys are compared exactly.
template <class TValue>
using TStringMap = std::unordered_map<std::string, TValue, TStringHash, std::equal_to<>>;
using TStringSet = std::unordered_set<std::string, TStringHash, std::equal_to<>>;

// Keys are compared ignoring ASCII case.
template <class TValue>
using TTextMap = std::unordered_map<std::string, TValue, TTextHash, TTextEqual>;
using TTextSet = std::unordered_set<std::string, TTextHash, TTextEqual>;

// The value that any kind of map holds under `key`, or null.
template <class TMap, class TKey>
auto* FindValue(TMap& map, const TKey& key) {
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

}  // namespace kiv
