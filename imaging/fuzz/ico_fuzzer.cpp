/*
 * Tries each input as an icon and then as a cursor, since the readers' IconType differs.
 */
#include <kiv/imaging/kivreadico.h>
#include <kiv/test/fuzzimage.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kiv::test::FuzzReader<kiv::TKivReaderICO>({data, size});
  kiv::test::FuzzReader<kiv::TKivReaderCUR>({data, size});
  return 0;
}
