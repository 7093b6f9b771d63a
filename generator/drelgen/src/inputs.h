// The files that a run reads: the Discovery document, the maps, the lists and the configuration.

#pragma once

#include <cstddef>
#include <string>

#include <kiv/core/inifile.h>
#include <kiv/core/stringlist.h>
#include <kiv/http/client.h>

namespace drelgen {

// As much as a fetched document may hold.
inline constexpr size_t MaxInputFileSize = kiv::THttpLimits{}.MaxBodySize;

// The bytes of a file. Raises kiv::EError, before reading anything, for what is not a regular file (a device
// or a pipe, whose reading might never end, or a directory), and for a file larger than MaxInputFileSize.
std::string ReadInputFile(const std::string& path);

// The lines of such a file, without a byte-order mark; and its settings.
void LoadInputLines(kiv::TStrings& lines, const std::string& path);
kiv::TIniFile ReadInputSettings(const std::string& path);

}  // namespace drelgen
