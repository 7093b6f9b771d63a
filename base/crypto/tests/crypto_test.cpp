/*
 * Tests loading OpenSSL, HMAC values, PEM reading and the setup of a TLS context, using real
 * certificates and keys from the openssl tool. The loading test needs a process of its own, since
 * a successful load lasts as long as the process.
 */
#include <gtest/gtest.h>

#include <kiv/core/encoding.h>
#include <kiv/core/files.h>
#include <kiv/crypto/hmac.h>
#include <kiv/crypto/pem.h>
#include <kiv/crypto/tlscontext.h>
#include <kiv/test/certificates.h>
#include <kiv/test/process.h>

namespace kiv {
namespace {

TEST(OpenSSLDeathTest, AFailedLoadCanBeRepeatedAndTheFirstSuccessStays) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // A new process, in which nothing is loaded yet.
  // Tries an absent libssl, then a library that loads but is not the libcrypto that libssl uses.
  // Neither may block the default pair, after which even absent names answer true.
  const auto load = [] {
    return !LoadOpenSSL("libabsent.so", DefaultCryptoLibrary) &&
           !LoadOpenSSL(DefaultSslLibrary, "libm.so.6") && LoadOpenSSL() &&
           LoadOpenSSL("libabsent.so", "libabsent.so");
  };
  // The exit code carries the result from the child process to the test.
  EXPECT_EXIT(std::exit(load() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(Hmac, MatchesKnownValues) {
  const TByteSpan key = AsBytes("Jefe");  // RFC 4231, case 2.
  const TByteSpan message = AsBytes("what do ya want for nothing?");
  EXPECT_EQ(EncodeHex(HmacSha256(key, message)),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(
      EncodeHex(HmacSha384(key, message)),
      "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649");
  // An empty span may hold a null pointer, which must still count as an empty key.
  EXPECT_EQ(EncodeHex(HmacSha256({}, {})),
            "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(Pem, RefusesDamagedChainsAndProtectedKeys) {
  const auto& files = test::TCertificates::Shared();
  const std::string chain = ReadFile(files.ChainFile());
  EXPECT_EQ(ReadPemCertificates(AsBytes(chain)).size(), 2u);
  // The cut damages only the second certificate, yet the intact first one must not be returned
  // alone.
  EXPECT_TRUE(ReadPemCertificates(AsBytes(chain).first(chain.size() - 100)).empty());

  const std::string locked =
      test::OutputOf({"openssl", "pkey", "-in", files.KeyFile(), "-aes128", "-passout", "pass:secret"});
  EXPECT_FALSE(ReadPemPrivateKey(AsBytes(locked)));
  // The refused key must leave no error behind for a later call to find.
  EXPECT_EQ(TakeOpenSSLErrors(), "");
}

TEST(TlsContext, TakesOnlyTheKeyOfItsCertificate) {
  const auto& files = test::TCertificates::Shared();
  const TSslContext context(OpenSSL().SSL_CTX_new(OpenSSL().TLS_method()));
  ASSERT_TRUE(UseCertificateChain(context.get(), AsBytes(ReadFile(files.ChainFile())), ""));
  EXPECT_TRUE(UsePrivateKey(context.get(), {}, files.KeyFile()));

  const std::string otherKey = test::OutputOf({"openssl", "genpkey", "-algorithm", "ed25519"});
  // The leaf has a P-256 key, so this one is of another algorithm. It is the final comparison with
  // the certificate that refuses it, and its error stays queued for the caller.
  EXPECT_FALSE(UsePrivateKey(context.get(), AsBytes(otherKey), ""));
  EXPECT_NE(TakeOpenSSLErrors(), "");
}

}  // namespace
}  // namespace kiv
