/*
 * Turns a YAML version into text and a tag's text into its type, and tells a YAML file by its
 * extension.
 */
#include <kivyaml/types.h>

#include <algorithm>

#include <kiv/core/files.h>
#include <kiv/core/format.h>
#include <kiv/core/text.h>

namespace kivyaml {

std::string TYAMLVersion::ToString() const { return kiv::Format("%d.%d", Major, Minor); }

TYAMLTagType TYAMLTagTypeHelper::FromString(std::string_view text) {
  const auto found = std::ranges::find(YAMLTagNames, text);
  // The index becomes the enumerator, so YAMLTagNames must keep the order of TYAMLTagType.
  return found == YAMLTagNames.end() ? yttCustom : static_cast<TYAMLTagType>(found - YAMLTagNames.begin());
}

bool IsYAMLFileName(std::string_view fileName) {
  const std::string_view extension = kiv::ExtractFileExt(fileName);
  return kiv::SameText(extension, ".yaml") || kiv::SameText(extension, ".yml");
}

}  // namespace kivyaml
