// The main program of every benchmark. After the usual table it prints each comparison of ours with a peer:
// those declared by kiv::test::Compare, and each pair "Job/kiv" and "Job/<peer>" that no declared comparison
// covers. Each benchmark runs three times unless told otherwise, and a comparison takes the best of them,
// which a busy machine disturbs least.

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <kiv/test/bench.h>

namespace kiv::test {
namespace {

constexpr const char* DefaultRepetitions = "--benchmark_repetitions=3";

std::vector<TBenchComparison>& Comparisons() {
  static std::vector<TBenchComparison> comparisons;
  return comparisons;
}

// The best of a run's repetitions: seconds per iteration, or per byte where it counts bytes.
struct TBest {
  double Cost = 0;
  bool PerByte = false;

  std::string Text() const {
    if (PerByte) return fmt::format("{:.4g} MB/s", 1e-6 / Cost);
    if (Cost >= 1) return fmt::format("{:.4g} s", Cost);
    if (Cost >= 1e-3) return fmt::format("{:.4g} ms", Cost * 1e3);
    return fmt::format("{:.4g} us", Cost * 1e6);
  }
};

class TComparisonReporter : public benchmark::ConsoleReporter {
 public:
  TComparisonReporter() : ConsoleReporter(OO_None) {}

  // Shows each repetition, but not their means and deviations: the comparisons take the best.
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      Record(run);
      if (run.run_type == Run::RT_Iteration) shown.push_back(run);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  void Finalize() override {
    std::vector<TBenchComparison> comparisons = Comparisons();
    for (const auto& [name, best] : FBest) {
      const size_t slash = name.rfind('/');
      if (slash == std::string::npos || name.substr(slash + 1) == "kiv") continue;
      const std::string job = name.substr(0, slash), ours = job + "/kiv";
      const bool declared =
          std::any_of(comparisons.begin(), comparisons.end(),
                      [&](const TBenchComparison& c) { return c.Ours == ours && c.Peer == name; });
      if (FBest.contains(ours) && !declared) comparisons.push_back({job, ours, name});
    }
    if (comparisons.empty()) return;

    fmt::print(
        "\nComparisons: best of the repetitions, by the wall clock; ratio = our time / the peer's, per byte "
        "for rates\n");
    for (const TBenchComparison& comparison : comparisons) Print(comparison);
  }

  bool Failed() const { return FFailed; }

 private:
  void Record(const Run& run) {
    FFailed |= run.error_occurred;
    if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) return;

    TBest sample{run.real_accumulated_time / static_cast<double>(run.iterations)};
    if (const auto rate = run.counters.find("bytes_per_second");
        rate != run.counters.end() && rate->second > 0)
      sample = {1 / rate->second.value, true};
    const auto [best, first] = FBest.try_emplace(run.run_name.function_name, sample);
    if (!first) best->second.Cost = std::min(best->second.Cost, sample.Cost);
  }

  void Print(const TBenchComparison& comparison) const {
    const auto ours = FBest.find(comparison.Ours), peer = FBest.find(comparison.Peer);
    if (ours == FBest.end() || peer == FBest.end()) return;  // Filtered out, or failed.

    const double ratio = ours->second.Cost / peer->second.Cost;
    std::string target = "-";
    if (comparison.Target > 0)
      target = fmt::format("<= {:.3g} {}", comparison.Target, ratio <= comparison.Target ? "met" : "MISSED");
    fmt::print("{:<44} ours {:>11}   {:<28} {:>11}   ratio {:>7.4g}   target {}\n", comparison.What,
               ours->second.Text(), comparison.Peer, peer->second.Text(), ratio, target);
  }

  std::map<std::string, TBest> FBest;  // By run name.
  bool FFailed = false;
};

}  // namespace

bool Compare(std::initializer_list<TBenchComparison> comparisons) {
  Comparisons().insert(Comparisons().end(), comparisons);
  return true;
}

}  // namespace kiv::test

int main(int argc, char** argv) {
  // Later arguments win, so the default goes first.
  std::vector<char*> arguments(argv, argv + argc);
  arguments.insert(arguments.begin() + 1, const_cast<char*>(kiv::test::DefaultRepetitions));
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  kiv::test::TComparisonReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.Failed() ? 1 : 0;
}
