#include "collisions.h"

#include <filesystem>
#include <map>

#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <trevi/types.h>

namespace drelgen {
namespace {

namespace fs = std::filesystem;

// The folder with its links resolved, as far as it exists, and the name within it as it is. The links go
// before any "..", which leads to the parent of a linked folder's target, as it does for the system.
fs::path PlaceOf(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return path;
  fs::path folder = fs::weakly_canonical(absolute.parent_path(), error);
  if (error) folder = absolute.parent_path();
  return folder / absolute.filename();
}

}  // namespace

void CheckOutputsApart(std::span<const TOutput> outputs) {
  std::map<fs::path, const TOutput*> places;
  for (const TOutput& output : outputs) {
    const auto [place, added] = places.emplace(PlaceOf(output.Path), &output);
    if (added) continue;
    const TOutput& earlier = *place->second;
    std::string message = kiv::Format("%s would replace %s: ", output.What, earlier.What);
    message += earlier.Path == output.Path
                   ? kiv::Format("both are to be written to \"%s\"", output.Path)
                   : kiv::Format("\"%s\" and \"%s\" are one file", earlier.Path, output.Path);
    message[0] = kiv::UpperCase(message[0]);
    throw trevi::ETrevi(message);
  }
}

}  // namespace drelgen
