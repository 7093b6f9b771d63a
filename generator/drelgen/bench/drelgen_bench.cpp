// The whole program on a document of 1.4 MB, shaped like the largest that Google publishes, beside jq
// reprinting it. KIV_BENCH_DOCUMENT may name a real one instead.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <kiv/core/format.h>
#include <kiv/json/json.h>
#include <kiv/test/bench.h>
#include <kiv/test/process.h>

namespace {

using kiv::Format;
using kiv::TJsonObject;

constexpr int Schemas = 650;
constexpr int Resources = 60;

const std::string Description(170, 'd');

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
    methods[verb] = {{"id", Format("example.things%d.%s", number, verb)},
                     {"httpMethod", verb},
                     {"path", Format("v1/projects/{projectsId}/things%d/{thingsId}", number)},
                     {"parameters", {{"filter", parameter}, {"pageToken", parameter}}},
                     {"response", {{"$ref", SchemaName(number)}}}};
  }
  return {{"methods", methods}};
}

std::string WriteDocument(const kiv::test::TTempFolder& folder) {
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
  const std::string document = WriteDocument(folder);
  int run = 0;
  for (auto _ : state) {
    kiv::test::OutputOf({kiv::test::ProgramPath("drelgen"), "-q", "-f", document, "-o",
                         folder.PathOf(Format("api%d", ++run))});
  }
}

void Jq(benchmark::State& state) {
  const kiv::test::TTempFolder folder;
  const std::string document = WriteDocument(folder);
  for (auto _ : state) kiv::test::OutputOf({"jq", ".", document});
}

BENCHMARK(Drelgen)->Name("DiscoveryToPascal/kiv")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Jq)->Name("DiscoveryToPascal/jq")->UseRealTime()->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool Targets = kiv::test::Compare(
    {{"Discovery document to Pascal", "DiscoveryToPascal/kiv", "DiscoveryToPascal/jq", 1}});

}  // namespace
