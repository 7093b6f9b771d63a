// A service map tells the code generator the class and method of each operation, in lines such as
// "drive.files.list=Files.list". Users may edit it.

#pragma once

#include <string>
#include <string_view>

#include <kiv/core/stringlist.h>
#include <trevi/json.h>

namespace trevi {

// The last part of the id is the method, and the one before it, capitalised, the service. An id of one part
// belongs to the service "Default".
void ParseOperationId(std::string_view operationId, std::string& serviceName, std::string& methodName);

// One line for each id that gives both names.
kiv::TStringList GenerateServiceMapFromOperationIds(const kiv::TStrings& operationIds);

// The ids path by path, and within a path in a fixed order of verbs.
void ExtractOperationIdsFromPaths(const TJsonObject& paths, kiv::TStrings& operationIds);
kiv::TStringList ExtractOperationIds(const TJsonObject* openApi);

kiv::TStringList GenerateServiceMap(const TJsonObject* openApi);

// Writes the map below a comment that explains it.
void WriteServiceMapToFile(const kiv::TStrings& map, std::string_view fileName, std::string_view serviceName);

}  // namespace trevi
