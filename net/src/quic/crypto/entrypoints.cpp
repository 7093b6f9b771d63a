/*
 * Binds the functions QUIC needs from OpenSSL and turns failed calls into exceptions.
 */
#include "quic/crypto/entrypoints.h"

namespace kivquic {

const TQuicEntryPoints& QuicEntryPoints() {
  static const TQuicEntryPoints table(kiv::OpenSSL().Library());
  return table;
}

bool QuicInitOpenSSL(std::string_view sslLibrary, std::string_view cryptoLibrary) {
  // The load comes first, since the table binds only once, on first use.
  return kiv::LoadOpenSSL(sslLibrary, cryptoLibrary) && QuicEntryPoints().IsComplete();
}

void CheckSSL(long result, const char* message) {
  if (result >= 1) return;
  kiv::OpenSSL().ERR_clear_error();
  throw EQuicOpenSSL(message);
}

}  // namespace kivquic
