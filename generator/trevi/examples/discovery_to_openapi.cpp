// Prints a Discovery document as OpenAPI 3.1 in YAML.
//
//   discovery_to_openapi FILE

#include <fmt/core.h>

#include <kiv/core/files.h>
#include <trevi/generate.h>
#include <trevi/parser.h>
#include <trevi/yaml.h>

// Runs reading, parsing and conversion in sequence; a std::exception from any step reaches the
// function-level handler and becomes exit status 1.
int main(int argc, char** argv) try {
  if (argc != 2) throw std::invalid_argument("Usage: discovery_to_openapi FILE");

  const auto document = trevi::ParseDiscoveryDocumentFromString(kiv::ReadFile(argv[1]));
  const auto openApi = trevi::GenerateOpenAPI(document);
  // The whole text is built before printing starts, so a failed conversion leaves no partial YAML
  // on stdout.
  fmt::print("{}\n", trevi::JsonObjectToYAML(openApi));
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
