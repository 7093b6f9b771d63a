// The whole program on a document of 1.4 MB, shaped like the largest that Google publishes, beside jq
// reprinting it. KIV_BENCH_DOCUMENT may name a real one instead. Then the peak of the memory that each takes
// on documents of many methods or many schemas, as large as drelgen reads.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <kiv/core/errors.h>
#include <kiv/core/format.h>
#include <kiv/json/json.h>
#include <kiv/test/bench.h>
#include <kiv/test/process.h>

namespace {

using kiv::Format;
using kiv::TJsonObject;

// Descriptions make up much of the size: each schema has six of 170 characters, so 650 schemas
// hold 663,000 characters of them.
constexpr int Schemas = 650;
constexpr int Resources = 60;

const std::string Description(170, 'd');

// The remainder closes the schemas into a ring: Thing649 asks for number 650 and gets Thing0, so
// that no reference lacks its schema.
std::string SchemaName(int number) { return Format("GoogleCloudExampleV1Thing%d", number % Schemas); }

TJsonObject Schema(int number) {
  const TJsonObject reference{{"$ref", SchemaName(number + 1)}};
  TJsonObject properties{
      {"children", {{"type", "array"}, {"items", reference}, {"description", Description}}}};
  for (int i = 0; i < 4; ++i)
    properties[Format("property%d", i)] = {{"type", "string"}, {"description", Description}};
  return {{"type", "object"}, {"description", Description}, {"properties", properties}};
}

TJsonObject Resource(int number) {
  TJsonObject methods;
  for (const char* verb : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
    const TJsonObject parameter{{"type", "string"}, {"location", "query"}, {"description", Description}};
    // The five methods of a resource share one path and differ in the verb, so they become five
    // operations under a single path.
    methods[verb] = {{"id", Format("example.things%d.%s", number, verb)},
                     {"httpMethod", verb},
                     {"path", Format("v1/projects/{projectsId}/things%d/{thingsId}", number)},
                     {"parameters", {{"filter", parameter}, {"pageToken", parameter}}},
                     {"response", {{"$ref", SchemaName(number)}}}};
  }
  return {{"methods", methods}};
}

std::string WriteDocument(const kiv::test::TTempFolder& folder) {
  // A document named by the variable is used where it lies. Otherwise the file goes into the
  // caller's folder, which therefore has to outlive the runs.
  if (const char* path = std::getenv("KIV_BENCH_DOCUMENT")) return path;
  TJsonObject schemas;
  TJsonObject resources;
  for (int i = 0; i < Schemas; ++i) schemas[SchemaName(i)] = Schema(i);
  for (int i = 0; i < Resources; ++i) resources[Format("things%d", i)] = Resource(i);
  return folder.Write(
      "in.json", kiv::JsonText(TJsonObject{{"schemas", schemas}, {"resources", resources}}, {.Indent = 2}));
}

void Drelgen(benchmark::State& state) {
  const kiv::test::TTempFolder folder;
  // Made before the loop, so that writing the document does not count in the time.
  const std::string document = WriteDocument(folder);
  int run = 0;
  for (auto _ : state) {
    // Each run gets an output name of its own, api1, api2 and so on, so that none meets the files
    // of the run before.
    kiv::test::OutputOf({kiv::test::ProgramPath("drelgen"), "-q", "-f", document, "-o",
                         folder.PathOf(Format("api%d", ++run))});
  }
}

void Jq(benchmark::State& state) {
  const kiv::test::TTempFolder folder;
  const std::string document = WriteDocument(folder);
  for (auto _ : state) kiv::test::OutputOf({"jq", ".", document});
}

// The work is done in child processes, which the CPU time of this one would not show, hence the
// real time. Compare below finds both benchmarks by these names, so a change of name has to be
// made there as well.
BENCHMARK(Drelgen)->Name("DiscoveryToPascal/kiv")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Jq)->Name("DiscoveryToPascal/jq")->UseRealTime()->Unit(benchmark::kMillisecond);

// The largest resident size of the program, in bytes.
double PeakMemoryOf(const kiv::test::TCommand& command) {
  // The peak is read after the program has ended, so that it covers the whole run. A failed run
  // throws, because one that stopped early would show too small a peak.
  kiv::test::TProcess process(command);
  if (process.Wait() != 0) throw kiv::EError(command[0] + " failed");
  return process.PeakMemory();
}

// Resources of a hundred methods, each with a path parameter and a response.
std::string MethodsDocument(int methods) {
  std::string text =
      R"({"name":"api","schemas":{"Thing":{"type":"object","properties":{"a":{"type":"string"}}}},)"
      R"("resources":{)";
  // The division drops a remainder, so the count should be a multiple of 100: 300,000 methods make
  // 3,000 resources, while 250 would make only 200 methods.
  for (int resource = 0; resource < methods / 100; ++resource) {
    text += Format(R"(%s"things%d":{"methods":{)", resource == 0 ? "" : ",", resource);
    for (int method = 0; method < 100; ++method) {
      // The text is put together directly, without a JSON tree of this size in between. A comma
      // goes before each method but the first.
      text +=
          Format(R"(%s"get%d":{"id":"api.things%d.get%d","path":"v1/things%d/{name}/m%d","httpMethod":"GET",)"
                 R"("parameters":{"name":{"type":"string","location":"path","required":true}},)"
                 R"("response":{"$ref":"Thing"}})",
                 method == 0 ? "" : ",", method, resource, method, resource, method);
    }
    // Closes "methods" and the resource; the last two braces below close "resources" and the
    // document.
    text += "}}";
  }
  return text + "}}";
}

// Schemas of three properties, one of which refers to the next schema.
std::string SchemasDocument(int schemas) {
  std::string text = R"({"name":"api","resources":{},"schemas":{)";
  for (int schema = 0; schema < schemas; ++schema) {
    // The last schema refers to the first, as Thing259999 does to Thing0 among 260,000, so that
    // every reference resolves.
    text += Format(
        R"(%s"Thing%d":{"id":"Thing%d","type":"object","description":"A thing.","properties":{)"
        R"("name":{"type":"string"},"next":{"$ref":"Thing%d"},"count":{"type":"integer","format":"int32"}}})",
        schema == 0 ? "" : ",", schema, schema, (schema + 1) % schemas);
  }
  return text + "}}";
}

// Both programs on one document; the ratio is drelgen's peak over jq's, and should be at most 1.
void PeakMemory(benchmark::State& state, std::string (*document)(int), int count) {
  const kiv::test::TTempFolder folder;
  const std::string text = document(count);
  const std::string file = folder.Write("in.json", text);
  double ours = 0;
  double peer = 0;
  for (auto _ : state) {
    // The figures of the last iteration are the ones reported, which is why the benchmarks below
    // ask for just one.
    ours = PeakMemoryOf({kiv::test::ProgramPath("drelgen"), "-q", "-f", file, "-o", folder.PathOf("api")});
    peer = PeakMemoryOf({"jq", ".", file});
  }
  state.counters["kiv_MB"] = ours / 1e6;
  state.counters["jq_MB"] = peer / 1e6;
  state.counters["ratio"] = ours / peer;
  // A missed target shows only in the label; it does not make the benchmark fail.
  state.SetLabel(Format("%.0f MB document, memory target <= 1 %s", static_cast<double>(text.size()) / 1e6,
                        ours <= peer ? "met" : "MISSED"));
}

BENCHMARK_CAPTURE(PeakMemory, Methods, MethodsDocument, 300'000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PeakMemory, Schemas, SchemasDocument, 260'000)->Iterations(1)->Unit(benchmark::kSecond);

// The variable exists for the sake of its initializer, which makes the call to Compare before main
// starts; nothing reads its value.
[[maybe_unused]] const bool Targets = kiv::test::Compare(
    {{"Discovery document to Pascal", "DiscoveryToPascal/kiv", "DiscoveryToPascal/jq", 1}});

}  // namespace
