/*
 * Passes each libFuzzer input, unchanged, to a harness for the HEIF reader.
 */
#include <kiv/imaging/kivreadheif.h>
#include <kiv/test/fuzzimage.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kiv::test::FuzzReader<kiv::TKivReaderHEIF>({data, size});
  return 0;
}
