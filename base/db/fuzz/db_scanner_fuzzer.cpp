// The first byte chooses the syntax. Keeping the names as placeholders must give the text back.

#include <cstdlib>

#include "scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto bit = [&](int index) { return (data[0] >> index & 1) != 0; };
  const std::string_view sql = kiv::AsText({data + 1, size - 1});
  try {
    const kiv::TSqlSyntax syntax{kiv::psColonName, bit(0), bit(1), bit(2), bit(3), bit(4), bit(5), bit(6)};
    if (kiv::ParseSql(sql, syntax).NativeText != sql) std::abort();
  } catch (const kiv::EDatabaseError&) {
  }
  return 0;
}
