/*
 * Checks the FNV-1 and FNV-1a hashes in 32 and 64 bits against known values, in pieces, and with
 * no input.
 */
#include <kiv/misc/fnvdigest.h>

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(FnvDigest, GivesThePublishedValues) {
  const TByteSpan bytes = AsBytes("foobar");
  EXPECT_EQ(FNV1_32(bytes), 0x31f0b262u);
  EXPECT_EQ(FNV1_32a(bytes), 0xbf9cf968u);
  EXPECT_EQ(FNV1_64(bytes), 0x340d8765a4dda9c2u);
  EXPECT_EQ(FNV1_64a(bytes), 0x85944171f73967e8u);
}

TEST(FnvDigest, ContinuesFromAnEarlierResult) {
  // The byte E9 would change the hash if it were widened as a signed char.
  const TByteSpan whole = AsBytes("a\xE9z");
  EXPECT_EQ(FNV1_32("\xE9z", 2, FNV1_32("a", 1)), FNV1_32(whole));
  EXPECT_EQ(FNV1_32a("\xE9z", 2, FNV1_32a("a", 1)), FNV1_32a(whole));
  EXPECT_EQ(FNV1_64("\xE9z", 2, FNV1_64("a", 1)), FNV1_64(whole));
  EXPECT_EQ(FNV1_64a("bc", 2, FNV1_64a("a", 1)), 0xe71fa2190541574bu);
}

TEST(FnvDigest, NoBytesLeaveTheHashAlone) {
  EXPECT_EQ(FNV1_32(nullptr, 0, 7), 7u);
  // A negative length counts as no bytes.
  EXPECT_EQ(FNV1_64a("abc", -1, 7), 7u);
}

}  // namespace
}  // namespace kiv
