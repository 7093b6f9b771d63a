// Settings and data that the suites and the benchmark share.

#pragma once

#include <random>
#include <string>

#include <kiv/test/certificates.h>
#include <kivquic/tls.h>

namespace kivquic {

// How long to wait, in milliseconds, for what must happen.
inline constexpr int Patience = 60'000;

// The peer's programs insist on this protocol name.
inline TQuicTLSConfig ClientTls() {
  return {.Alpn = {"h3"},
          .ServerName = "localhost",
          .CAFile = kiv::test::TCertificates::Shared().AuthorityFile(),
          .EarlyData = true};
}

inline TQuicTLSConfig ServerTls() {
  const auto& files = kiv::test::TCertificates::Shared();
  return {.Alpn = {"h3"},
          .CertificateFile = files.ChainFile(),
          .PrivateKeyFile = files.KeyFile(),
          .EarlyData = true};
}

inline std::string Noise(size_t size, unsigned seed = 1) {
  std::minstd_rand random(seed);
  std::string text(size, '\0');
  for (char& c : text) c = static_cast<char>(random() >> 8);
  return text;
}

}  // namespace kivquic
