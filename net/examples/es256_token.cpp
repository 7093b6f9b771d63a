// Signs a JSON Web Token with ES256 and checks it with the public key.
//
//   es256_token PRIVATE_KEY_FILE PUBLIC_KEY_FILE     (PEM, on P-256)

#include <fmt/core.h>

#include <kiv/core/files.h>
#include <kiv/net/kivjwaopenssles256.h>

int main(int argc, char** argv) try {
  if (argc != 3) throw std::runtime_error("Usage: es256_token PRIVATE_KEY_FILE PUBLIC_KEY_FILE");
  const std::string privatePem = kiv::ReadFile(argv[1]);
  const std::string publicPem = kiv::ReadFile(argv[2]);

  const kiv::TJWTOpenSSLSignerES256 signer;
  const std::string token = signer.Sign({.Claims = {{"sub", "ada"}}}, kiv::TJWTKey::FromText(privatePem));
  const bool genuine = signer.Verify(token, kiv::TJWTKey::FromText(publicPem));

  fmt::print("{}\n{}\n", token, genuine ? "genuine" : "forged");
  return genuine ? 0 : 1;
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
