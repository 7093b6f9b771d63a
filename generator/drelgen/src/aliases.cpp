/*
 * Finds the schemas whose type names would be too long and gives them aliases. GenerateTypeAliases
 * tests each name with Fits, shortens it and tests it again; a name that is still too long gets no
 * alias.
 */
#include "aliases.h"

namespace drelgen {
namespace {

constexpr size_t MaxTypeNameLength = 120;

// Applied in this order.
constexpr std::pair<std::string_view, std::string_view> Abbreviations[] = {
    {"GoogleCloud", "GC"},      {"Google", "G"},
    {"V1alpha1", "V1a1"},       {"V1alpha2", "V1a2"},
    {"V1beta1", "V1b1"},        {"V1beta2", "V1b2"},
    {"V1main", "V1m"},          {"V2alpha1", "V2a1"},
    {"V2beta1", "V2b1"},        {"Contactcenterinsights", "CCI"},
    {"Discoveryengine", "DE"},  {"Certificatemanager", "CM"},
    {"Contentwarehouse", "CW"}, {"Networkconnectivity", "NC"},
    {"Securitycenter", "SC"},   {"Recommendationengine", "RE"},
};

// The longest type that is named after a schema is "T" + name + "Array".
bool Fits(std::string_view name) {
  // "TArray" takes 6 of the 120 characters, so a name of 114 still fits and one of 115 does not.
  return name.size() + std::string_view("TArray").size() <= MaxTypeNameLength;
}

}  // namespace

std::string ShortenTypeName(std::string_view name) {
  std::string result(name);
  // "GoogleCloud" has to come before "Google", which would otherwise leave "GCloud". So
  // "GoogleCloudDiscoveryengineV1beta1Foo" becomes "GCDEV1b1Foo".
  for (const auto& [word, abbreviation] : Abbreviations) {
    if (const size_t at = result.find(word); at != result.npos) result.replace(at, word.size(), abbreviation);
  }
  return result;
}

int GenerateTypeAliases(const kivcodegen::TOpenAPI& api, kiv::TStrings& aliases) {
  if (!api.Components) return 0;
  int count = 0;
  for (const kivcodegen::TSchema& schema : api.Components->Schemas) {
    if (Fits(schema.Name)) continue;
    const std::string shortened = ShortenTypeName(schema.Name);
    // An alias that the list already has, such as one from the user's file, stays in force.
    if (!Fits(shortened) || aliases.IndexOfName(schema.Name)) continue;
    aliases.Add(schema.Name + "=" + shortened);
    ++count;
  }
  return count;
}

}  // namespace drelgen
