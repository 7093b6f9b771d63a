// A DER signature that is accepted survives the way back.

#include <cstdlib>

#include <kiv/net/kivjwaopenssles256.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kiv::TBytes p1363;
  if (kiv::TryDerToP1363({data, size}, p1363) && kiv::DerToP1363(kiv::P1363ToDer(p1363)) != p1363)
    std::abort();
  return 0;
}
