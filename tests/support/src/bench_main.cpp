// The main program of every benchmark. Benchmarks named "Job/kiv" and "Job/<peer>" do the same work; after
// the usual table it prints how long ours takes relative to each peer, by the clock on the wall.

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  TRatioReporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) Record(run);
  }

  void Finalize() override {
    for (const auto& [job, times] : FBestTimes) {
      const auto ours = times.find("kiv");
      if (ours == times.end()) continue;
      for (const auto& [peer, time] : times) {
        if (peer != "kiv")
          fmt::print("ratio: {}: {:.3g} times the time of {}\n", job, ours->second / time, peer);
      }
    }
  }

  bool Failed() const { return FFailed; }

 private:
  void Record(const Run& run) {
    FFailed |= run.error_occurred;
    const std::string& name = run.run_name.function_name;
    const size_t slash = name.rfind('/');
    if (run.error_occurred || run.run_type != Run::RT_Iteration || slash == std::string::npos) return;

    const double time = run.real_accumulated_time / static_cast<double>(run.iterations);
    double& best = FBestTimes[name.substr(0, slash)].try_emplace(name.substr(slash + 1), time).first->second;
    best = std::min(best, time);
  }

  std::map<std::string, std::map<std::string, double>> FBestTimes;  // By job, then by contestant.
  bool FFailed = false;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.Failed() ? 1 : 0;
}
