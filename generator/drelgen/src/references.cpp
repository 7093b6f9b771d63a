/*
 * Walks the Discovery document depth first and throws at the first "$ref" that is not the name of
 * one of its schemas. Two overloads of Check call each other, one for an object and one for a
 * value of whatever kind, and pass down whether the keys below are names or keywords. The way to
 * the current value is kept as a stack, from which the message is built.
 */
#include "references.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kiv/core/format.h>
#include <kiv/core/text.h>

namespace drelgen {
namespace {

using trevi::TJsonValue;

// The members whose values map names to schemas, parameters, resources, methods or scopes.
bool IsMapOfNames(std::string_view key) {
  constexpr std::string_view Maps[] = {"schemas",   "properties", "parameters",
                                       "resources", "methods",    "scopes"};
  return std::ranges::find(Maps, key) != std::end(Maps);
}

// Walks the document once; the names on the way are kept only to say where a fault is.
class TReferenceCheck {
 public:
  explicit TReferenceCheck(const trevi::TJsonObject& discovery)
      : FSchemas(trevi::JSONGetObject(&discovery, "schemas")) {}

  // The keys in "schemas" are names, and those within each schema are keywords again. A property
  // that is itself called "properties" is thus not taken for a map, since holdsNames is true where
  // it stands and false is passed down.
  void Check(const trevi::TJsonObject& object, bool holdsNames) {
    for (const auto& member : object) {
      FPath.push_back({member.key(), NoIndex});
      if (!holdsNames && member.key() == "$ref") CheckReference(member.value());
      Check(member.value(), !holdsNames && IsMapOfNames(member.key()));
      FPath.pop_back();
    }
  }

 private:
  void Check(const TJsonValue& value, bool holdsNames) {
    if (const trevi::TJsonObject* object = value.if_object()) return Check(*object, holdsNames);
    const trevi::TJsonArray* array = value.if_array();
    for (size_t i = 0; array != nullptr && i < array->size(); ++i) {
      FPath.push_back({{}, i});
      Check((*array)[i], false);
      FPath.pop_back();
    }
  }

  void CheckReference(const TJsonValue& value) const {
    const bool isName = value.is_string() && !value.get_string().empty();
    // Without "schemas" there is nothing to refer to, so each reference fails.
    if (isName && FSchemas != nullptr && FSchemas->contains(value.get_string())) return;
    std::string path;
    // The last step is the "$ref" itself and is left out: schemas, A, properties, b, $ref gives
    // "schemas.A.properties.b".
    for (const auto& [name, index] : std::span(FPath).first(FPath.size() - 1)) {
      if (index != NoIndex) {
        path += kiv::Format("[%u]", index);
      } else {
        path += kiv::Concat(path.empty() ? "" : ".", name);
      }
    }
    if (path.empty()) path = "the document";
    throw trevi::ETrevi(kiv::Format(
        isName ? "The \"$ref\" of %s names an unknown schema: %s" : "The \"$ref\" of %s names no schema: %s",
        path, kiv::JsonText(value)));
  }

  // A member's name, or an element's index.
  static constexpr size_t NoIndex = std::string_view::npos;
  const trevi::TJsonObject* FSchemas;
  // The names are views of the document's keys, so the document has to outlive the check.
  std::vector<std::pair<std::string_view, size_t>> FPath;
};

}  // namespace

void CheckReferences(const trevi::TJsonObject& discovery) {
  TReferenceCheck(discovery).Check(discovery, false);
}

}  // namespace drelgen
