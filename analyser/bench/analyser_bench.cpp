// All rules over one file of a hundred thousand lines, and of a million.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <kiv/core/format.h>
#include <kiv/test/bench.h>
#include <kiv/test/tempfolder.h>
#include <kivsonar/engine.h>
#include <kivsonar/rules/all.h>

namespace {

constexpr std::string_view TenLines = R"(function Sum%d(const Values: array of Integer): Integer;
var
  Index, Total: Integer;
begin
  Total := 0;
  for Index := 0 to High(Values) do
    if Values[Index] > Total then
      Total := Total + Values[Index] * 2;
  Result := Total;
end;
)";

void AnalyseLines(benchmark::State& state, int lines) {
  std::string text;
  for (int i = 0; i < lines / 10; ++i) text += kiv::Format(TenLines, i);
  const kiv::test::TTempFolder folder;
  const std::string file = folder.Write("large.pas", text.append("begin end."));
  for (auto _ : state) {
    kivsonar::TKivSonarIssueCollector collector;
    kivsonar::TKivSonarEngine().Run({.Files = {file}}, collector);
    if (collector.Count() != 0) state.SkipWithError("The text should have no issue");
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["memory/source"] = usage.ru_maxrss * 1024.0 / text.size();
}
BENCHMARK_CAPTURE(AnalyseLines, 100000, 100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AnalyseLines, 1000000, 1'000'000)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool Targets = kiv::test::Compare(
    {{"Analyse 1,000,000 lines against 100,000", "AnalyseLines/1000000", "AnalyseLines/100000", 12}});

}  // namespace
