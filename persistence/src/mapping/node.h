#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/json/json.h>
#include <ledra/mapping/json.h>

namespace ledra {

// An object of a mapping document, with checked access to its members. Whatever is wrong raises
// ELedraMapping, which says where.
class TMappingNode {
 public:
  using TKeys = std::initializer_list<std::string_view>;

  // `raiser` is the class name that starts each message.
  TMappingNode(std::string_view raiser, const TJsonObject& object, std::string context)
      : Context(std::move(context)), FRaiser(raiser), FObject(object) {}

  // Where it stands, in words: `class "TOrder"`.
  std::string Context;

  const TJsonObject& Members() const { return FObject; }
  void CheckKeys(TKeys allowed) const;

  // `value`, which stands under `key` in this node, as a node of its own.
  TMappingNode Child(std::string_view key, const TJsonValue& value, std::string context) const;

  // The object under `key`, whose context is that key.
  std::optional<TMappingNode> Object(std::string_view key) const;

  // An element of the array under `key`. Its errors name its own context.
  TMappingNode Element(std::string_view key, const TJsonValue& value, std::string context,
                       TKeys allowed) const;

  const TJsonArray* Array(std::string_view key) const;
  std::optional<std::vector<std::string_view>> Strings(std::string_view key) const;
  std::string RequiredString(std::string_view key) const;

  // These leave the target alone, and return false, where the key is absent.
  bool Read(std::string_view key, std::string& target) const;
  bool Read(std::string_view key, int& target) const;
  bool Read(std::string_view key, bool& target) const;
  bool Read(std::string_view key, TVariant& target) const;

  [[noreturn]] void Raise(std::string_view text, const auto&... arguments) const {
    LedraRaiseError<ELedraMapping>(FRaiser, "Load", text, arguments...);
  }

 private:
  // The value under `key` as `convert` gives it, which is null for one of another type.
  template <class TConvert>
  auto Find(std::string_view key, std::string_view typeName, TConvert convert) const;

  std::string_view FRaiser;
  const TJsonObject& FObject;
};

}  // namespace ledra
