/*
 * Tests the ES256 signer for JSON Web Tokens against the openssl tool and Python's jwt package,
 * and its conversion between the two forms of an ECDSA signature. Keys are generated afresh for
 * each test. Most refusals are set up so that a single property of the token or key is wrong.
 */
#include <kiv/net/kivjwaopenssles256.h>

#include <gmock/gmock.h>

#include <kiv/core/encoding.h>
#include <kiv/core/text.h>
#include <kiv/test/process.h>

namespace kiv {
namespace {

using test::OutputOf;

// Verifies the token that it is given, then signs until r is short.
constexpr const char* Peer = R"(
import sys, jwt
private, public, token = sys.argv[1:]
claims = jwt.decode(token, public, algorithms=["ES256"])
while True:
    token = jwt.encode(claims, private, algorithm="ES256")
    if jwt.utils.base64url_decode(token.split(".")[2])[0] == 0:
        break
print(token, end="")
)";

// Private must be declared before Public, whose initializer feeds it to openssl as input.
struct TKeyPair {
  explicit TKeyPair(const char* curve = "prime256v1")
      : Private(OutputOf({"openssl", "ecparam", "-genkey", "-noout", "-name", curve})),
        Public(OutputOf({"openssl", "pkey", "-pubout"}, Private)) {}

  std::string Private;
  std::string Public;
};

const auto Key = TJWTKey::FromText;

TJWT Token() { return {.Claims = {{"sub", "ada"}}}; }

TBytes Hex(std::string_view text) {
  TBytes bytes;
  EXPECT_TRUE(TryDecodeHex(text, bytes));
  return bytes;
}

// A short r begins with a zero byte, which DER drops and the fixed-size form must keep. About one
// signature in 256 has one, so both sides sign until it turns up; this works because each
// signature uses a new random number.
TEST(ES256, TokensWithAShortRPassBothWaysWithPython) {
  const TKeyPair keys;
  const TJWTOpenSSLSignerES256 signer;
  std::string ours;
  // The 1 only gets the loop started.
  for (TBytes signature{1}; signature[0] != 0;) {
    ours = signer.Sign(Token(), Key(keys.Private));
    ASSERT_TRUE(TryDecodeBase64Url(Split(ours, '.')[2], signature));
  }
  const std::string theirs = OutputOf({test::Python, "-c", Peer, keys.Private, keys.Public, ours});
  EXPECT_TRUE(signer.Verify(theirs, Key(keys.Public)));
  // A private key contains the public one, so it can verify too.
  EXPECT_TRUE(signer.Verify(theirs, Key(keys.Private)));
}

TEST(ES256, RefusesChangedTokensOtherAlgorithmsAndOtherKeys) {
  const TKeyPair keys;
  TJWTOpenSSLSignerES256 signer;
  signer.OutputP1363 = false;
  const std::string token = signer.Sign(Token(), Key(keys.Private));
  EXPECT_TRUE(signer.Verify(token, Key(keys.Public)));
  for (size_t i = 0; i < token.size(); ++i) {
    std::string changed = token;
    // The replacement always differs from the original character, and the dots are changed in
    // their turn as well.
    changed[i] = changed[i] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(signer.Verify(changed, Key(keys.Public))) << i;
  }
  EXPECT_FALSE(signer.Verify(token, Key(TKeyPair().Public)));
  EXPECT_FALSE(signer.Verify(token, {}));

  TJWT other = Token();
  other.Header["alg"] = "HS256";
  // The signature covers the changed header, so the algorithm's name is what is left to refuse.
  const std::string signature = signer.CreateSignature(other, Key(keys.Private));
  EXPECT_FALSE(signer.Verify(other.SigningInput() + "." + signature, Key(keys.Public)));
}

// Signatures on secp256k1 are as long as those on prime256v1, so their size cannot give the curve
// away.
TEST(ES256, RefusesAnotherCurveOfTheSameSize) {
  const TKeyPair keys("secp256k1");
  const TJWTOpenSSLSignerES256 signer;
  EXPECT_THROW(signer.Sign(Token(), Key(keys.Private)), EJWT);

  const test::TTempFolder folder;
  // The signer will not use this key, so the token is put together by hand and signed by openssl.
  // The key goes into a file because the input takes up the standard input.
  const std::string input = TJWT{.Header = {{"alg", "ES256"}}}.SigningInput();
  const std::string der =
      OutputOf({"openssl", "dgst", "-sha256", "-sign", folder.Write("key", keys.Private)}, input);
  EXPECT_FALSE(signer.Verify(input + "." + EncodeBase64Url(AsBytes(der)), Key(keys.Public)));
}

TEST(ES256, ConvertsBetweenTheFormsOfASignature) {
  // 32 bytes with the top bit set. DER integers are signed, so r gets a leading 00 and takes 33
  // bytes, while an s of zero shrinks to one. The sequence thus holds 2 + 33 + 2 + 1 = 38 bytes,
  // or 0x26.
  const std::string high = "80" + std::string(62, '0');
  const TBytes p1363 = Hex(high + std::string(64, '0'));
  const TBytes der = Hex("3026022100" + high + "020100");
  EXPECT_EQ(P1363ToDer(p1363), der);
  EXPECT_EQ(DerToP1363(der), p1363);
  EXPECT_THROW(P1363ToDer(TBytes(63)), EJWT);
  // In order: no input, a byte after the sequence, an extra byte inside it, a long-form length
  // where the short form would do, an empty integer, an integer that runs past the end, and an r
  // above 256 bits.
  const std::string malformed[] = {"",
                                   "300602010102010100",
                                   "300702010102010100",
                                   "308106020101020101",
                                   "3006020002020101",
                                   "3006020101020501",
                                   "3026022101" + high + "020100"};
  for (const std::string& text : malformed) EXPECT_THROW(DerToP1363(Hex(text)), EJWT) << text;
}

}  // namespace
}  // namespace kiv
