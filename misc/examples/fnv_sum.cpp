// Prints the 64-bit FNV-1a hash of each file.
//
//   fnv_sum FILE...

#include <fmt/core.h>

#include <kiv/core/files.h>
#include <kiv/misc/fnvdigest.h>

int main(int argc, char** argv) try {
  for (const char* path : std::span(argv + 1, argc - 1)) {
    const std::string content = kiv::ReadFile(path);
    const uint64_t hash = kiv::FNV1_64a(kiv::AsBytes(content));
    fmt::print("{:016x}  {}\n", hash, path);
  }
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
