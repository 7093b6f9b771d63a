// Reads a JSON file and writes it again with two blanks to a level.
//
//   json_pretty FILE

#include <fmt/core.h>

#include <kiv/core/files.h>
#include <kiv/json/json.h>

int main(int argc, char** argv) try {
  if (argc != 2) throw kiv::EError("Usage: json_pretty FILE");

  const std::optional<kiv::TJsonValue> value = kiv::ParseJson(kiv::ReadFile(argv[1]));
  if (!value) throw kiv::EJsonError(fmt::format("{} holds no JSON value", argv[1]));
  fmt::print("{}\n", kiv::JsonText(*value, {.Indent = 2}));
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
