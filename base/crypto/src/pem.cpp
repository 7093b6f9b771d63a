/*
 * Reads PEM text through a memory BIO into handles that own the resulting objects, and answers
 * unreadable text with null or an empty list.
 */
#include <kiv/crypto/pem.h>

namespace kiv {
namespace {

TEvpKey ReadKey(TByteSpan pem, decltype(PEM_read_bio_PUBKEY)* read) {
  const TBio bio = MemoryBioOf(pem);
  TEvpKey key(bio ? read(bio.get(), nullptr, RefusePemPassword, nullptr) : nullptr);
  OpenSSL().ERR_clear_error();
  return key;
}

}  // namespace

// A negative length makes OpenSSL give up on the protected item.
int RefusePemPassword(char*, int, int, void*) { return -1; }

TBio MemoryBioOf(TByteSpan bytes) {
  if (bytes.empty() || !std::in_range<int>(bytes.size())) return nullptr;
  return TBio(OpenSSL().BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

TEvpKey ReadPemPrivateKey(TByteSpan pem) { return ReadKey(pem, OpenSSL().PEM_read_bio_PrivateKey); }

TEvpKey ReadPemPublicKey(TByteSpan pem) { return ReadKey(pem, OpenSSL().PEM_read_bio_PUBKEY); }

std::vector<TCertificate> ReadPemCertificates(TByteSpan pem) {
  const TOpenSSL& ssl = OpenSSL();
  const TBio bio = MemoryBioOf(pem);
  if (!bio) return {};

  // The check after the loop takes the oldest error in the queue, so none from earlier calls may
  // remain.
  ssl.ERR_clear_error();
  std::vector<TCertificate> certificates;
  while (TCertificate next{ssl.PEM_read_bio_X509(bio.get(), nullptr, RefusePemPassword, nullptr)}) {
    certificates.push_back(std::move(next));
  }
  // The loop ends at the first failed read. Finding no further start line means that the text is
  // used up; any other reason means damage.
  const bool reachedEnd = ERR_GET_REASON(ssl.ERR_get_error()) == PEM_R_NO_START_LINE;
  ssl.ERR_clear_error();
  if (!reachedEnd) certificates.clear();
  return certificates;
}

}  // namespace kiv
