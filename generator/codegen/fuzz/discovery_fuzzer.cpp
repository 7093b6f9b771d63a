// Takes the input for a Discovery document, all the way to YAML and to the text of the Pascal units.

#include <kiv/core/bytes.h>
#include <kivcodegen/generator.h>
#include <trevi/generate.h>
#include <trevi/parser.h>
#include <trevi/servicemap.h>
#include <trevi/yaml.h>

#include "units/units.h"

// The try block spans the whole body, so input rejected at any stage with an EError ends the run
// normally, while any other exception escapes to the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) try {
  const kiv::TJsonObject openApi =
      trevi::GenerateOpenAPI(trevi::ParseDiscoveryDocumentFromString(kiv::AsText({data, size})));
  trevi::JsonObjectToYAML(openApi);

  // The parity of the size picks the dialect without using up input: 10 bytes select Delphi, 11
  // the other.
  const kivcodegen::TUnitGenerator generator{{.BaseOutputFileName = "api",
                                              .DelphiCode = size % 2 == 0,
                                              .UseEnums = true,
                                              .AsyncCalls = true,
                                              .ServiceMap = trevi::GenerateServiceMap(&openApi)}};
  const kivcodegen::TOpenAPI api = kivcodegen::TOpenAPIReader::Read(openApi);
  // The model borrows api, so api has to outlive every unit call below.
  const auto model = generator.PrepareApiData(api);
  const kivcodegen::TUnitSink ignore = [](std::string_view) {};
  DtoUnit(*model, ignore);
  ClientUnit(*model, ignore);
  ServerUnit(*model, ignore);
  return 0;
} catch (const kiv::EError&) {
  return 0;
}
