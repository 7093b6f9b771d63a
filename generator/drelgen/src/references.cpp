#include "references.h"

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

// Walks the document once; the names on the way are kept only to say where a fault is.
class TReferenceCheck {
 public:
  void Check(const trevi::TJsonObject& object) {
    for (const auto& member : object) {
      FPath.push_back({member.key(), NoIndex});
      if (member.key() == "$ref") CheckReference(member.value());
      Check(member.value());
      FPath.pop_back();
    }
  }

 private:
  void Check(const TJsonValue& value) {
    if (const trevi::TJsonObject* object = value.if_object()) return Check(*object);
    const trevi::TJsonArray* array = value.if_array();
    for (size_t i = 0; array != nullptr && i < array->size(); ++i) {
      FPath.push_back({{}, i});
      Check((*array)[i]);
      FPath.pop_back();
    }
  }

  void CheckReference(const TJsonValue& value) const {
    if (value.is_object() || (value.is_string() && !value.get_string().empty())) return;
    std::string path;
    for (const auto& [name, index] : std::span(FPath).first(FPath.size() - 1)) {
      if (index != NoIndex) {
        path += kiv::Format("[%u]", index);
      } else {
        path += kiv::Concat(path.empty() ? "" : ".", name);
      }
    }
    if (path.empty()) path = "the document";
    throw trevi::ETrevi(kiv::Format("The \"$ref\" of %s names no schema: %s", path, kiv::JsonText(value)));
  }

  // A member's name, or an element's index.
  static constexpr size_t NoIndex = std::string_view::npos;
  std::vector<std::pair<std::string_view, size_t>> FPath;
};

}  // namespace

void CheckReferences(const trevi::TJsonObject& discovery) { TReferenceCheck().Check(discovery); }

}  // namespace drelgen
