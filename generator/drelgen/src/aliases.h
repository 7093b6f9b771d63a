// Shorter names for schemas whose types would have names too long for a compiler.

#pragma once

#include <string>
#include <string_view>

#include <kiv/core/stringlist.h>
#include <kivcodegen/openapi.h>

namespace drelgen {

// Abbreviates the first occurrence of each of some long words, such as "GoogleCloud".
std::string ShortenTypeName(std::string_view name);

// Adds a line "Schema=Alias" for each schema whose name is too long, can be shortened enough and has no alias
// yet. Returns how many that were.
int GenerateTypeAliases(const kivcodegen::TOpenAPI& api, kiv::TStrings& aliases);

}  // namespace drelgen
