// Prints the HMAC-SHA256 of a file in hexadecimal, under a key given as text.
//
//   hmac_sum KEY FILE

#include <fmt/core.h>

#include <kiv/core/encoding.h>
#include <kiv/core/files.h>
#include <kiv/crypto/hmac.h>

int main(int argc, char** argv) try {
  if (argc != 3) throw kiv::EError("Usage: hmac_sum KEY FILE");

  const kiv::TBytes mac = kiv::HmacSha256(kiv::ToBytes(argv[1]), kiv::ToBytes(kiv::ReadFile(argv[2])));
  fmt::print("{}  {}\n", kiv::EncodeHex(mac), argv[2]);
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
