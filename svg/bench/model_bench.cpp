// Reading a large document beside xmllint, and how reading and styling grow with the number of elements.

#include <benchmark/benchmark.h>

#include <kiv/core/format.h>
#include <kiv/test/bench.h>
#include <kiv/test/process.h>
#include <kivsvg/read.h>
#include <kivsvg/style.h>

namespace kivsvg {
namespace {

using kiv::Format;

// A thousand rules, and shapes in groups of a hundred.
std::string Drawing(int64_t elements) {
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg'><style>";
  for (int i = 0; i < 250; ++i) {
    // Each round adds four rules, selecting by class, by id, by parent and by position. The ids go
    // up to 249 * 37 = 9213, so even 10,000 elements have a match for each but e0.
    text +=
        Format(".c%d{fill:#%06x} #e%d{opacity:.5} g>rect.c%d{stroke:red} .c%d:nth-child(odd){stroke-width:2}",
               i, i * 4099, i * 37, i, i);
  }
  text += "</style><g>";
  for (int i = 1; i <= elements; ++i) {
    // Element 250 has class c0 and stands at x 500, y 20, as a row holds a hundred.
    text +=
        Format("<rect id='e%d' class='c%d' x='%d' y='%d' width='9' height='9' style='fill-opacity:.%d'/>\n",
               i, i % 250, i % 100 * 10, i / 100 * 10, i % 10);
    if (i % 100 == 0) text += "</g><g>";
  }
  return text + "</g></svg>";
}

// A parent is styled before its children, because they inherit from its computed style.
void StyleTree(TSVGStyleResolver& styles, const TSVGElement& element, const TSVGComputedStyle& parent) {
  const TSVGComputedStyle style = styles.ComputeStyle(element, parent);
  for (const TSVGElement& child : element.ChildElements()) StyleTree(styles, child, style);
}

void ReadAndStyle(benchmark::State& state, int64_t elements) {
  const std::string text = Drawing(elements);
  for (auto _ : state) {
    const auto document = ReadSVGString(text);
    // A new resolver for each iteration keeps styles from being carried over from the last one.
    TSVGStyleResolver styles;
    styles.LoadDocument(*document);
    StyleTree(styles, *document->Root(), {});
  }
}
BENCHMARK_CAPTURE(ReadAndStyle, 10000, 10'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAndStyle, 100000, 100'000)->Unit(benchmark::kMillisecond);

void Read(benchmark::State& state, bool ours) {
  const kiv::test::TTempFolder folder;
  const std::string file = folder.Write("large.svg", Drawing(100'000));
  for (auto _ : state) {
    if (ours) {
      ReadSVGFile(file);
    } else {
      kiv::test::OutputOf({"xmllint", "--noout", file});
    }
  }
}
// xmllint works in a process of its own, whose CPU time would not be counted here, so both cases
// are measured by the clock on the wall.
BENCHMARK_CAPTURE(Read, kiv, true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, xmllint, false)->UseRealTime()->Unit(benchmark::kMillisecond);

// The names join a function and its case as BENCHMARK_CAPTURE does, so they must change together.
[[maybe_unused]] const bool Targets = kiv::test::Compare({
    {"Read and style 100,000 against 10,000", "ReadAndStyle/100000", "ReadAndStyle/10000", 12},
    {"Read 100,000 elements", "Read/kiv", "Read/xmllint", 3},
});

}  // namespace
}  // namespace kivsvg
