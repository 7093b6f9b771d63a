#include <kiv/crypto/openssl.h>

#include <atomic>
#include <mutex>
#include <vector>

#include <kiv/core/text.h>

namespace kiv {
namespace {

struct TBinding {
  TBinding(std::string_view sslLibrary, std::string_view cryptoLibrary)
      : Crypto(cryptoLibrary), Ssl(Crypto.IsLoaded() ? TSharedLibrary(sslLibrary) : TSharedLibrary()) {}

  // A search in libssl goes on into the libcrypto that it really uses, which must be the one that was named.
  bool IsUsable() const {
    return Table.IsComplete() && Ssl.Find("OpenSSL_version_num") == Crypto.Find("OpenSSL_version_num");
  }

  TSharedLibrary Crypto;
  TSharedLibrary Ssl;
  TOpenSSL Table{Ssl};
};

// Never freed: objects with static lifetime may hold handles.
std::atomic<const TBinding*> Binding;

}  // namespace

bool LoadOpenSSL(std::string_view sslLibrary, std::string_view cryptoLibrary) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  if (Binding) return true;
  auto binding = std::make_unique<TBinding>(sslLibrary, cryptoLibrary);
  if (!binding->IsUsable()) return false;
  Binding = binding.release();
  return true;
}

const TOpenSSL& OpenSSL() {
  if (!Binding && !LoadOpenSSL()) throw ECryptoError("Could not load the OpenSSL library");
  return Binding.load()->Table;
}

std::string TakeOpenSSLErrors() {
  const TOpenSSL& ssl = OpenSSL();
  std::vector<std::string> messages;
  while (const unsigned long code = ssl.ERR_get_error()) {
    char text[256];
    ssl.ERR_error_string_n(code, text, sizeof text);
    messages.emplace_back(text);
  }
  return Join(messages, "; ");
}

}  // namespace kiv
