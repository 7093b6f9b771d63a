/*
 * Keeps the source files of a project in FFiles under their absolute paths, so that Load parses a
 * path only if it is not there yet. FindUnit looks in the given folder, then in the unit
 * directories in their order, and last among the units handed over through AddModule. FindUnitFile
 * lists a folder once and answers later questions from FFolders.
 */
#include <kivsonar/projectindex.h>

#include <kiv/core/files.h>

#include "paths.h"
#include "resolver/symbols.h"

namespace kivsonar {

TKivSonarProjectIndex::TKivSonarProjectIndex(TSourceOptions options)
    : FOptions(std::move(options)), FSymbols(std::make_unique<TSymbols>()) {}

TKivSonarProjectIndex::~TKivSonarProjectIndex() = default;

const TKivSonarSourceFile& TKivSonarProjectIndex::Keep(TKivSonarSourceFile source) {
  // The first source kept for a path wins; a later one is dropped and the earlier is returned.
  // FAddedUnits points to these entries, so they must not be removed or replaced.
  return FFiles.try_emplace(AbsolutePath(source.File()), std::move(source)).first->second;
}

void TKivSonarProjectIndex::AddModule(TKivSonarSourceFile source) {
  const TKivSonarSourceFile& kept = Keep(std::move(source));
  if (kept.Module() && kept.Module()->Kind == nkUnit) FAddedUnits.emplace(kept.Module()->Name, &kept);
}

void TKivSonarProjectIndex::MarkUnparseable(TKivSonarSourceFile source) { Keep(std::move(source)); }

const TKivSonarSourceFile& TKivSonarProjectIndex::Load(std::string_view path) {
  if (const TKivSonarSourceFile* known = kiv::FindValue(FFiles, AbsolutePath(path))) return *known;
  TKivSonarSourceFile source;
  source.Analyze(path, FOptions);
  return Keep(std::move(source));
}

const TKivSonarSourceFile* TKivSonarProjectIndex::FindUnit(std::string_view name, std::string_view folder) {
  const std::string* path = FindUnitFile(name, folder);
  for (const std::string& directory : FOptions.UnitDirs) {
    if (!path) path = FindUnitFile(name, directory);
  }
  if (!path) {
    const TKivSonarSourceFile* const* added = kiv::FindValue(FAddedUnits, name);
    return added ? *added : nullptr;
  }
  const TKivSonarSourceFile& source = Load(*path);
  // A file that was found but holds no unit gives null, and the added units are not tried.
  return source.Module() && source.Module()->Kind == nkUnit ? &source : nullptr;
}

const std::string* TKivSonarProjectIndex::FindUnitFile(std::string_view name, std::string_view folder) {
  const auto [entry, isNew] = FFolders.try_emplace(std::string(folder));
  kiv::TTextMap<std::string>& files = entry->second;
  if (isNew) {
    for (const std::string& file : ListFolder(folder)) files.emplace(file, kiv::JoinPath(folder, file));
  }
  const std::string_view extensions = FOptions.UnitExtensions;
  // Order decides: by default Foo.pas is preferred to Foo.pp.
  for (const std::string_view extension : kiv::Split(extensions.empty() ? ".pas;.pp" : extensions, ';')) {
    const std::string* path = kiv::FindValue(files, kiv::Concat(name, extension));
    if (path && kiv::IsRegularFile(*path)) return path;
  }
  return nullptr;
}

}  // namespace kivsonar
