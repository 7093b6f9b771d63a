/*
 * Lets libFuzzer feed each input to the BMP reader, then the PNG reader.
 */
#include <kiv/image/bmp.h>
#include <kiv/image/png.h>
#include <kiv/test/fuzzimage.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kiv::test::FuzzReader<kiv::TKivReaderBMP>({data, size});
  kiv::test::FuzzReader<kiv::TKivReaderPNG>({data, size});
  return 0;
}
