/*
 * Tests decoding against a fixed token and a list of malformed ones; no signature is verified.
 */
#include <kiv/jwt/kivjwt.h>

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(Jwt, ReadsAndRewritesTheCompactForm) {
  const std::string_view text = "eyJhbGciOiJub25lIn0.eyJzdWIiOiJqb2UifQ.c2ln";
  const TJWT token = TJWT::Decode(text);
  EXPECT_EQ(FindString(token.Header, "alg"), "none");
  EXPECT_EQ(FindString(token.Claims, "sub"), "joe");

  TJWTParts parts;
  ASSERT_TRUE(TJWTParts::TrySplit(text, parts));
  // Holds because the JSON in this token is already written as JsonText would write it.
  EXPECT_EQ(parts.SigningInput(), token.SigningInput());
}

TEST(Jwt, RefusesAnythingButTwoObjectsAndASignature) {
  // Among these are too few dots, too many, and an empty payload.
  for (const char* bad : {"", "e30.e30", "e30.e30..", "e30.W10.", "e30..", "e30=.e30.", "ew.e30."}) {
    EXPECT_THROW(TJWT::Decode(bad), EJWT) << bad;
  }
}

}  // namespace
}  // namespace kiv
