#pragma once

#include <memory>

#include <kiv/core/stringmap.h>
#include <kivsonar/sourcefile.h>

namespace kivsonar {

class TSymbols;

// The files of one run and the units that they use, each parsed once and with the same options. What it
// returns stays valid for as long as it lives.
class TKivSonarProjectIndex {
 public:
  explicit TKivSonarProjectIndex(TSourceOptions options = {});
  ~TKivSonarProjectIndex();

  const TSourceOptions& Options() const { return FOptions; }

  // These take over a file that has a module, or that has none. A path that is known keeps its first file.
  void AddModule(TKivSonarSourceFile source);
  void MarkUnparseable(TKivSonarSourceFile source);

  // The file of that path, which is read now unless it is known.
  const TKivSonarSourceFile& Load(std::string_view path);

  // The unit that a module in `folder` means by a name, or null if it is missing or has no module. It is
  // looked for in that folder, in the unit directories and among the added modules, ignoring case.
  const TKivSonarSourceFile* FindUnit(std::string_view name, std::string_view folder);

  // What resolvers have learnt about these files.
  TSymbols& Symbols() { return *FSymbols; }

 private:
  const TKivSonarSourceFile& Keep(TKivSonarSourceFile source);
  const std::string* FindUnitFile(std::string_view name, std::string_view folder);

  TSourceOptions FOptions;
  kiv::TStringMap<TKivSonarSourceFile> FFiles;  // By absolute path.
  kiv::TTextMap<const TKivSonarSourceFile*> FAddedUnits;
  kiv::TStringMap<kiv::TTextMap<std::string>> FFolders;  // The paths of the files in each, by name.
  std::unique_ptr<TSymbols> FSymbols;
};

}  // namespace kivsonar
