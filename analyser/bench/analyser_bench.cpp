// All rules over one file of a hundred thousand lines and of a million, and over one of dense code: a hundred
// thousand statements in one routine. Each reports the peak of the memory that the run took, over the size of
// the source.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <kiv/core/format.h>
#include <kiv/test/bench.h>
#include <kiv/test/tempfolder.h>
#include <kivsonar/engine.h>
#include <kivsonar/rules/all.h>

// What operator new has handed out and not been given back, with a size before each block.
namespace {

std::atomic<size_t> HeapInUse{0};
std::atomic<size_t> HeapPeak{0};
constexpr size_t HeaderSize = 16;  // Keeps the alignment that malloc gives.

void* Allocate(size_t size) noexcept {
  auto* block = static_cast<unsigned char*>(std::malloc(size + HeaderSize));
  if (!block) return nullptr;
  *reinterpret_cast<size_t*>(block) = size;
  const size_t inUse = HeapInUse.fetch_add(size) + size;
  for (size_t peak = HeapPeak.load(); inUse > peak && !HeapPeak.compare_exchange_weak(peak, inUse);) {
  }
  return block + HeaderSize;
}

void Release(void* pointer) noexcept {
  if (!pointer) return;
  auto* block = static_cast<unsigned char*>(pointer) - HeaderSize;
  HeapInUse.fetch_sub(*reinterpret_cast<size_t*>(block));
  std::free(block);
}

void* AllocateOrThrow(size_t size) {
  void* pointer = Allocate(size);
  if (!pointer) throw std::bad_alloc();
  return pointer;
}

}  // namespace

void* operator new(size_t size) { return AllocateOrThrow(size); }
void* operator new[](size_t size) { return AllocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }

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

std::string Routines(int lines) {
  std::string text;
  for (int i = 0; i < lines / 10; ++i) text += kiv::Format(TenLines, i);
  return text.append("begin end.");
}

std::string DenseStatements(int count) {
  std::string text = "procedure Dense(a: Integer);\nvar b: Integer;\nbegin\n  b := 0;\n";
  for (int i = 0; i < count; ++i) text += kiv::Format("  if a > %d then b := b + %d;\n", i, i % 10);
  return text.append("  WriteLn(b);\nend;\nbegin Dense(1) end.");
}

// Runs the engine over the text, which must give no issue, and holds its memory to `target` times the text.
void Analyse(benchmark::State& state, const std::string& text, int64_t items, double target) {
  const kiv::test::TTempFolder folder;
  const std::string file = folder.Write("large.pas", text);
  size_t peak = 0;
  for (auto _ : state) {
    HeapPeak = HeapInUse.load();
    const size_t before = HeapPeak;
    kivsonar::TKivSonarIssueCollector collector;
    kivsonar::TKivSonarEngine().Run({.Files = {file}}, collector);
    if (collector.Count() != 0) state.SkipWithError("The text should have no issue");
    peak = std::max(peak, HeapPeak - before);
  }
  state.SetItemsProcessed(state.iterations() * items);
  const double ratio = static_cast<double>(peak) / static_cast<double>(text.size());
  state.counters["memory/source"] = ratio;
  state.SetLabel(
      kiv::Format("memory target <= %d %s", static_cast<int>(target), ratio <= target ? "met" : "MISSED"));
}

void AnalyseLines(benchmark::State& state, int lines) { Analyse(state, Routines(lines), lines, 20); }
BENCHMARK_CAPTURE(AnalyseLines, 100000, 100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AnalyseLines, 1000000, 1'000'000)->Unit(benchmark::kMillisecond);

void AnalyseDense(benchmark::State& state, int statements) {
  Analyse(state, DenseStatements(statements), statements, 30);
}
BENCHMARK_CAPTURE(AnalyseDense, 100000, 100'000)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool Targets = kiv::test::Compare(
    {{"Analyse 1,000,000 lines against 100,000", "AnalyseLines/1000000", "AnalyseLines/100000", 12}});

}  // namespace
