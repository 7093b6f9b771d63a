#include "collisions.h"

#include <filesystem>
#include <map>
#include <vector>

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

// The places where writing `path` would change a file: its own name, and the file a link there leads to.
std::vector<fs::path> PlacesOf(const std::string& path) {
  std::vector<fs::path> places{PlaceOf(path)};
  std::error_code error;
  if (fs::path target = fs::canonical(path, error); !error && target != places.front())
    places.push_back(std::move(target));
  return places;
}

}  // namespace

void CheckInputsKept(std::span<const TOutput> inputs, std::span<const TOutput> outputs) {
  std::map<fs::path, const TOutput*> places;
  for (const TOutput& input : inputs) {
    if (input.Path.empty()) continue;
    for (fs::path& place : PlacesOf(input.Path)) places.emplace(std::move(place), &input);
  }
  for (const TOutput& output : outputs) {
    for (const fs::path& place : PlacesOf(output.Path)) {
      const auto found = places.find(place);
      if (found == places.end()) continue;
      const TOutput& input = *found->second;
      std::string message =
          kiv::Format("%s would replace %s, which is read from \"%s\"", output.What, input.What, input.Path);
      message[0] = kiv::UpperCase(message[0]);
      throw trevi::ETrevi(message);
    }
  }
}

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
