// Two megabytes of Markdown to HTML, beside cmark-gfm.

#include <cstdlib>

#include <benchmark/benchmark.h>
#include <cmark-gfm.h>

#include <kiv/test/bench.h>
#include <quill/htmlrender.h>
#include <quill/parser.h>

#include "document.h"

namespace {

const std::string Source =
    kiv::Join(std::vector(2'000'000 / quill::PlainDocument.size(), quill::PlainDocument), "");

void Kiv(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(quill::RenderHtml(*quill::TQuillParser().Parse(Source)));
}

void Cmark(benchmark::State& state) {
  for (auto _ : state) std::free(cmark_markdown_to_html(Source.data(), Source.size(), CMARK_OPT_UNSAFE));
}

BENCHMARK(Kiv)->Name("MarkdownToHtml/kiv")->Unit(benchmark::kMillisecond);
BENCHMARK(Cmark)->Name("MarkdownToHtml/cmark-gfm")->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool Targets =
    kiv::test::Compare({{"Markdown to HTML", "MarkdownToHtml/kiv", "MarkdownToHtml/cmark-gfm", 2}});

}  // namespace
