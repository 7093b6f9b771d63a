// Markdown to HTML beside cmark-gfm and md4c: two megabytes of every construct, and ten megabytes of real
// Markdown, the .md files that Debian's packages install, with the CommonMark standard's own text. The real
// Markdown also goes through the whole programs, markdown_html --plain beside cmark-gfm, as users run them:
// reading the file and writing the HTML are part of the work. Then many link definitions, beside cmark-gfm
// and beside a tenth of them. Last, paragraphs of 3.2 MB that are nothing but markup which never closes, or
// closes at once: runs of "*" or "**" that can only open, and backquotes that pair; in the process, where
// the memory that earlier runs left behind weighs much, and as whole programs.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <cmark-gfm.h>
#include <md4c-html.h>

#include <kiv/core/files.h>
#include <kiv/test/bench.h>
#include <kiv/test/process.h>
#include <quill/htmlrender.h>
#include <quill/parser.h>

#include "document.h"

namespace {

constexpr size_t RealSize = 10'000'000;

const std::string& Constructs() {
  static const std::string Source =
      kiv::Join(std::vector(2'000'000 / quill::PlainDocument.size(), quill::PlainDocument), "");
  return Source;
}

// The files in the order of their paths, each ended by an empty line, until there are ten megabytes.
const std::string& RealMarkdown() {
  static const std::string Source = [] {
    std::string source = kiv::test::OutputOf({"gzip", "-dc", "/usr/share/doc/cmark-gfm/spec.txt.gz"});
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             "/usr/share", std::filesystem::directory_options::skip_permission_denied)) {
      if (entry.is_regular_file() && entry.path().extension() == ".md") paths.push_back(entry.path());
    }
    std::ranges::sort(paths);
    for (const std::filesystem::path& path : paths) {
      if (source.size() >= RealSize) break;
      source += kiv::ReadFile(path.string());
      source += "\n\n";
    }
    if (source.size() < RealSize)
      throw std::runtime_error("There are fewer than 10 MB of .md files in /usr/share");
    source.resize(RealSize);
    return source;
  }();
  return Source;
}

// Link reference definitions, one a line, each with its own label.
template <size_t Count>
const std::string& LinkDefinitions() {
  static const std::string Source = [] {
    std::string source;
    for (size_t n = 0; n < Count; ++n)
      source += kiv::Concat("[label", std::to_string(n), "]: /url", std::to_string(n), "\n");
    return source;
  }();
  return Source;
}

// One piece again and again, to 3.2 MB.
template <const char* Piece>
const std::string& Repeated() {
  static const std::string Source = [] {
    const std::string_view piece(Piece);
    std::string source;
    source.reserve(3'200'000);
    while (source.size() + piece.size() <= 3'200'000) source += piece;
    return source;
  }();
  return Source;
}

constexpr char EmphasisOpeners[] = "*a ";
constexpr char StrongOpeners[] = "**a ";
constexpr char CodeSpans[] = "`a ";

using TSource = const std::string& (*)();

void Kiv(benchmark::State& state, TSource source) {
  for (auto _ : state) benchmark::DoNotOptimize(quill::RenderHtml(*quill::TQuillParser().Parse(source())));
  state.SetBytesProcessed(state.iterations() * std::ssize(source()));
}

void Cmark(benchmark::State& state, TSource source) {
  for (auto _ : state) std::free(cmark_markdown_to_html(source().data(), source().size(), CMARK_OPT_UNSAFE));
  state.SetBytesProcessed(state.iterations() * std::ssize(source()));
}

void AppendOutput(const MD_CHAR* text, MD_SIZE size, void* output) {
  static_cast<std::string*>(output)->append(text, size);
}

void Md4c(benchmark::State& state, TSource source) {
  for (auto _ : state) {
    std::string html;
    html.reserve(source().size() + source().size() / 4);
    md_html(source().data(), static_cast<MD_SIZE>(source().size()), AppendOutput, &html,
            MD_DIALECT_COMMONMARK, 0);
    benchmark::DoNotOptimize(html);
  }
  state.SetBytesProcessed(state.iterations() * std::ssize(source()));
}

void Program(benchmark::State& state, kiv::test::TCommand command, TSource source) {
  const kiv::test::TTempFolder folder;
  command.insert(command.begin() + 1, folder.Write("input.md", source()));
  for (auto _ : state) {
    if (kiv::test::TProcess(command).Wait() != 0) state.SkipWithError("The program failed");
  }
  state.SetBytesProcessed(state.iterations() * std::ssize(source()));
}

const bool Registered = [] {
  const std::pair<const char*, TSource> inputs[] = {{"MarkdownToHtml", Constructs},
                                                    {"RealMarkdown", RealMarkdown}};
  const std::pair<const char*, void (*)(benchmark::State&, TSource)> runs[] = {
      {"kiv", Kiv}, {"cmark-gfm", Cmark}, {"md4c", Md4c}};
  for (const auto& [input, source] : inputs) {
    for (const auto& [peer, run] : runs)
      benchmark::RegisterBenchmark(kiv::Concat(input, "/", peer).c_str(), run, source)
          ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("LinkDefinitions800k/kiv", Kiv, LinkDefinitions<800'000>)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LinkDefinitions800k/cmark-gfm", Cmark, LinkDefinitions<800'000>)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LinkDefinitions80k/kiv", Kiv, LinkDefinitions<80'000>)
      ->Unit(benchmark::kMillisecond);
  const std::pair<const char*, TSource> pathological[] = {{"EmphasisOpeners", Repeated<EmphasisOpeners>},
                                                          {"StrongOpeners", Repeated<StrongOpeners>},
                                                          {"CodeSpans", Repeated<CodeSpans>}};
  for (const auto& [input, source] : pathological) {
    for (const auto& [peer, run] : std::span(runs).first(2))
      benchmark::RegisterBenchmark(kiv::Concat(input, "/", peer).c_str(), run, source)
          ->Unit(benchmark::kMillisecond);
  }
  const std::pair<const char*, kiv::test::TCommand> programs[] = {
      {"kiv", {kiv::test::ProgramPath("markdown_html"), "--plain"}}, {"cmark-gfm", {"cmark-gfm"}}};
  // Each program in a fresh process, whose memory no earlier run has shaped.
  const std::pair<const char*, TSource> programInputs[] = {
      {"RealMarkdownProgram", RealMarkdown},
      {"EmphasisOpenersProgram", Repeated<EmphasisOpeners>},
      {"StrongOpenersProgram", Repeated<StrongOpeners>},
      {"CodeSpansProgram", Repeated<CodeSpans>}};
  for (const auto& [input, source] : programInputs) {
    for (const auto& [peer, command] : programs)
      benchmark::RegisterBenchmark(kiv::Concat(input, "/", peer).c_str(), Program, command, source)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
  }
  return kiv::test::Compare(
      {{"Markdown to HTML", "MarkdownToHtml/kiv", "MarkdownToHtml/cmark-gfm", 2},
       {"10 MB of real Markdown to HTML", "RealMarkdown/kiv", "RealMarkdown/cmark-gfm", 1},
       {"10 MB of real Markdown, beside md4c", "RealMarkdown/kiv", "RealMarkdown/md4c", 0},
       {"10 MB of real Markdown, whole programs", "RealMarkdownProgram/kiv", "RealMarkdownProgram/cmark-gfm",
        1},
       {"800,000 link definitions", "LinkDefinitions800k/kiv", "LinkDefinitions800k/cmark-gfm", 1},
       // Per byte, so that 1 is linear.
       {"800,000 link definitions against 80,000", "LinkDefinitions800k/kiv", "LinkDefinitions80k/kiv", 1.2},
       {"3.2 MB of \"*a \"", "EmphasisOpeners/kiv", "EmphasisOpeners/cmark-gfm", 1},
       {"3.2 MB of \"**a \"", "StrongOpeners/kiv", "StrongOpeners/cmark-gfm", 1},
       {"3.2 MB of \"`a \"", "CodeSpans/kiv", "CodeSpans/cmark-gfm", 1},
       {"3.2 MB of \"*a \", whole programs", "EmphasisOpenersProgram/kiv", "EmphasisOpenersProgram/cmark-gfm",
        1},
       {"3.2 MB of \"**a \", whole programs", "StrongOpenersProgram/kiv", "StrongOpenersProgram/cmark-gfm",
        1},
       {"3.2 MB of \"`a \", whole programs", "CodeSpansProgram/kiv", "CodeSpansProgram/cmark-gfm", 1}});
}();

}  // namespace
