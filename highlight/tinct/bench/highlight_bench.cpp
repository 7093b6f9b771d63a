// Two megabytes of Python to HTML, as a whole process beside Pygments, and the rate of every language on its
// sample.

#include <benchmark/benchmark.h>

#include <kiv/test/bench.h>
#include <kiv/test/process.h>
#include <tinct/all.h>
#include <tinct/htmlrender.h>

#include "samples.h"

namespace {

constexpr std::string_view PythonCode = R"(
class Inventory(Base):
    """Keeps count of the articles in one warehouse."""

    @property
    def total_weight(self):
        # Articles without a weight count as nothing.
        return sum(article.weight or 0 for article in self.articles.values())

    def remove(self, name, count=1):
        if self.counts.get(name, 0) < count:
            raise ValueError(f"not enough of {name!r} in {self.location}")
        self.counts[name] -= count
)";

std::string Repeated(std::string_view text, size_t size) {
  return kiv::Join(std::vector(size / text.size(), text), "\n");
}

void Process(benchmark::State& state, kiv::test::TCommand command) {
  const kiv::test::TTempFolder folder;
  command.push_back(folder.Write("input.py", Repeated(PythonCode, 2'000'000)));
  for (auto _ : state) {
    if (kiv::test::TProcess(command).Wait() != 0) state.SkipWithError("The program failed");
  }
}

void Rate(benchmark::State& state, const tinct::TSample& sample, size_t size) {
  const auto highlighter =
      tinct::TSyntaxHighlighterRegistry::Instance().FindSyntaxHighlighterClass(sample.Language)->Create();
  const std::string text = Repeated(sample.Source(), size);
  for (auto _ : state)
    benchmark::DoNotOptimize(tinct::THtmlSyntaxRenderer().RenderTokensToString(highlighter->Execute(text)));
  state.SetBytesProcessed(state.iterations() * std::ssize(text));
}

const bool Registered = [] {
  const std::pair<const char*, kiv::test::TCommand> programs[] = {
      {"PythonToHtml/kiv", {kiv::test::ProgramPath("highlight_html"), "python"}},
      {"PythonToHtml/pygments", {kiv::test::Python, "-m", "pygments", "-l", "python", "-f", "html"}}};
  for (const auto& [name, command] : programs)
    benchmark::RegisterBenchmark(name, Process, command)->UseRealTime()->Unit(benchmark::kMillisecond);
  kiv::test::Compare({{"2 MB of Python to HTML", "PythonToHtml/kiv", "PythonToHtml/pygments", 1 / 50.0}});
  // Every language at least half of Python's rate: its time per byte at most twice Python's.
  for (const tinct::TSample& sample : tinct::Samples) {
    const std::string name = kiv::Concat("Rate/", sample.Language);
    benchmark::RegisterBenchmark(name.c_str(), Rate, sample, 200'000)->MinTime(0.1)->UseRealTime();
    if (sample.Language != "python")
      kiv::test::Compare({{kiv::Concat(sample.Language, ", rate against Python"), name, "Rate/python", 2}});
  }
  // Whole files, whose tokens no longer fit the caches: tolve, which classifies its tokens after lexing them,
  // beside Python, which hands each on at once.
  for (const size_t megabytes : {2, 8}) {
    const std::string size = kiv::Concat(std::to_string(megabytes), "MB");
    for (const tinct::TSample& sample : tinct::Samples) {
      if (sample.Language != "tolve" && sample.Language != "python") continue;
      benchmark::RegisterBenchmark(kiv::Concat("File", size, "/", sample.Language).c_str(), Rate, sample,
                                   megabytes * 1'000'000)
          ->MinTime(0.5)
          ->UseRealTime();
    }
    kiv::test::Compare({{kiv::Concat("tolve, ", size, " file, rate against Python"),
                         kiv::Concat("File", size, "/tolve"), kiv::Concat("File", size, "/python"), 2}});
  }
  return true;
}();

}  // namespace
