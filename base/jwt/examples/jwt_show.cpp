// Shows the header and claims of a JSON Web Token, without checking its signature.
//
//   jwt_show TOKEN

#include <fmt/core.h>

#include <kiv/jwt/kivjwt.h>

int main(int argc, char** argv) try {
  if (argc != 2) throw kiv::EError("Usage: jwt_show TOKEN");

  const kiv::TJWT token = kiv::TJWT::Decode(argv[1]);
  fmt::print("header: {}\nclaims: {}\n", kiv::JsonText(token.Header), kiv::JsonText(token.Claims));
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
