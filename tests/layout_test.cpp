// The rules of the source tree that no compiler checks: packages stand on base/ and never on each other,
// base/ stands on no package, and no header includes itself through others.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path Root = fs::weakly_canonical(fs::path(KIV_TEST_DIR) / "..");

// "base/core" for what is in base/, else the package's folder: "svg", "generator".
std::string UnitOf(const fs::path& file) {
  auto part = file.begin();
  std::string unit = part->string();
  if (unit == "base" && ++part != file.end()) unit += "/" + part->string();
  return unit;
}

bool IsBase(const std::string& unit) { return unit.starts_with("base/"); }

// What a unit may include besides itself: base/, and the support of the suites.
bool MayInclude(const std::string& unit, const std::string& other) {
  return other == unit || other == "tests" || IsBase(other);
}

struct TSource {
  fs::path Path;                                       // relative to Root
  std::vector<std::pair<char, std::string>> Includes;  // '<' or '"', and the name written
};

std::vector<TSource> ReadSources() {
  static const std::regex Include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<TSource> sources;
  for (auto entry = fs::recursive_directory_iterator(Root); entry != fs::recursive_directory_iterator();
       ++entry) {
    const std::string name = entry->path().filename().string();
    if (entry->is_directory() && (name == "build" || name.starts_with('.'))) {
      entry.disable_recursion_pending();
      continue;
    }
    const std::string extension = entry->path().extension().string();
    if (!entry->is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    TSource source{fs::relative(entry->path(), Root), {}};
    std::ifstream in(entry->path());
    std::smatch match;
    for (std::string line; std::getline(in, line);) {
      if (std::regex_search(line, match, Include)) source.Includes.emplace_back(match[1].str()[0], match[2]);
    }
    sources.push_back(std::move(source));
  }
  return sources;
}

// Finds the sources that an include names: beside the includer, below its unit's src/ and tests/, or below
// any include/ folder.
class TIncludeGraph {
 public:
  explicit TIncludeGraph(const std::vector<TSource>& sources) {
    for (const TSource& source : sources) {
      FKnown.insert(source.Path);
      const std::string path = source.Path.string();
      if (const size_t at = path.rfind("/include/"); at != std::string::npos) {
        FPublic[path.substr(at + 9)].push_back(source.Path);
      }
    }
    for (const TSource& source : sources) {
      for (const auto& [kind, name] : source.Includes) {
        for (const fs::path& target : Resolve(source.Path, kind, name)) FEdges[source.Path].insert(target);
      }
    }
  }

  const std::map<fs::path, std::set<fs::path>>& Edges() const { return FEdges; }

 private:
  std::vector<fs::path> Resolve(const fs::path& from, char kind, const std::string& name) const {
    if (kind == '"') {
      const std::string unit = UnitOf(from);
      for (const fs::path& folder : {from.parent_path(), fs::path(unit) / "src", fs::path(unit) / "tests"}) {
        const fs::path candidate = (folder / name).lexically_normal();
        if (FKnown.contains(candidate)) return {candidate};
      }
    }
    const auto found = FPublic.find(name);
    if (found == FPublic.end()) return {};
    // A name that several units have (kiv/test/...) is the one of the includer's unit, if it has it.
    std::vector<fs::path> own;
    std::ranges::copy_if(found->second, std::back_inserter(own),
                         [&](const fs::path& target) { return UnitOf(target) == UnitOf(from); });
    return own.empty() ? found->second : own;
  }

  std::set<fs::path> FKnown;
  std::map<std::string, std::vector<fs::path>> FPublic;
  std::map<fs::path, std::set<fs::path>> FEdges;
};

const TIncludeGraph& Graph() {
  static const TIncludeGraph graph(ReadSources());
  return graph;
}

TEST(Layout, NoPackageIncludesAnotherNorBaseAPackage) {
  ASSERT_FALSE(Graph().Edges().empty());
  for (const auto& [from, targets] : Graph().Edges()) {
    const std::string unit = UnitOf(from);
    if (unit == "tests") continue;  // the suites of what crosses packages
    for (const fs::path& target : targets) {
      const std::string other = UnitOf(target);
      EXPECT_TRUE(IsBase(unit) ? IsBase(other) || other == "tests" : MayInclude(unit, other))
          << from << " includes " << target;
    }
  }
}

TEST(Layout, NoIncludeCycle) {
  enum TMark { mNew, mOpen, mDone };
  std::map<fs::path, TMark> marks;
  std::vector<fs::path> path;
  const auto visit = [&](const auto& self, const fs::path& file) -> void {
    marks[file] = mOpen;
    path.push_back(file);
    if (const auto edges = Graph().Edges().find(file); edges != Graph().Edges().end()) {
      for (const fs::path& next : edges->second) {
        if (marks[next] == mOpen) {
          std::string cycle;
          for (auto at = std::find(path.begin(), path.end(), next); at != path.end(); ++at)
            cycle += at->string() + " -> ";
          ADD_FAILURE() << cycle << next.string();
        } else if (marks[next] == mNew) {
          self(self, next);
        }
      }
    }
    path.pop_back();
    marks[file] = mDone;
  };
  for (const auto& [file, targets] : Graph().Edges()) {
    if (marks[file] == mNew) visit(visit, file);
  }
}

}  // namespace
