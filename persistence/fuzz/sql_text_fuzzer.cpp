// What a server or a file may say: type names, versions, identifiers and connection definitions.

#include <ledra/connections.h>
#include <ledra/driver.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ledra;
  const std::string text(AsText({data, size}));
  const std::string expected = ExtractBaseType(text.substr(size / 2));
  ColumnTypeMatches(expected, {.DataType = text});
  IsNarrowingTypeChange(expected, {.DataType = text});
  DialectFromFirebirdVersion(text);
  LedraShortenIdentifier(text, 12);
  try {
    TViewStream stream(text);
    TStoredConnectionList().LoadFromStream(stream);
  } catch (const EError&) {
  }
  return 0;
}
