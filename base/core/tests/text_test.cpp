/*
 * Covers text in its various forms: comparing and splitting, conversion between UTF-8 and UTF-16,
 * formatting, the hexadecimal, Base64 and percent encodings, and GUIDs. Many inputs sit just
 * outside what is accepted, or next to a range boundary, to show where each rule ends. Decoders
 * report bad input by their result, whereas Format raises.
 */
#include <gmock/gmock.h>

#include <kiv/core/encoding.h>
#include <kiv/core/errors.h>
#include <kiv/core/format.h>
#include <kiv/core/guid.h>
#include <kiv/core/stringmap.h>
#include <kiv/core/text.h>
#include <kiv/core/unicode.h>

namespace kiv {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;

TEST(Text, CaseIsFoldedOnlyInAsciiAndOrderedByUnsignedBytes) {
  // @, [, ` and { are the direct neighbours of the two letter ranges.
  EXPECT_EQ(UpperCase("az@[`{é"), "AZ@[`{é");
  // These differ only in bit 0x20, just as the two cases of a letter do.
  EXPECT_FALSE(SameText("[", "{"));
  EXPECT_FALSE(IsAsciiAlpha('\xC1'));
  EXPECT_LT(CompareText("a", "B"), 0);
  // é starts with byte 0xC3, which is negative as a signed char and would then sort before z.
  EXPECT_LT(CompareText("z", "é"), 0);
  EXPECT_LT(CompareText("A", "ab"), 0);
  EXPECT_EQ(FindText("abAB", "ab", 1), 2u);
  EXPECT_FALSE(EndsWithText("b", "ab"));
  EXPECT_TRUE(IsOneOfText("Nil", {"true", "nil"}));
  EXPECT_FALSE(IsOneOfText("ni", {"nil"}));
  EXPECT_EQ(Unquoted("'a b'"), "a b");
  EXPECT_EQ(Unquoted("\"a'"), "\"a'");
  // A lone quote is both the first and the last character, but not a pair.
  EXPECT_EQ(Unquoted("\""), "\"");

  const TTextMap<int> map{{"Key", 1}};
  EXPECT_EQ(*FindValue(map, std::string_view("kEY")), 1);
}

TEST(Text, SplitsAtSeparatorsAndAtEveryKindOfLineBreak) {
  // Four separators make five pieces, though empty text makes none.
  EXPECT_THAT(Split(",a,,b,", ','), ElementsAre("", "a", "", "b", ""));
  EXPECT_THAT(Split("", ','), IsEmpty());
  // "\r\n" is one break, and a break at the very end starts no further line.
  EXPECT_THAT(SplitLines("a\r\nb\rc\n\nd\n"), ElementsAre("a", "b", "c", "", "d"));
  EXPECT_EQ(Join(Split(",a", ','), "+"), "+a");
  EXPECT_EQ(Trim("\t é \x01"), "é");
  // The search goes on behind the inserted text, leaving one "a" over; searching the replacement
  // again would never end.
  EXPECT_EQ(ReplaceAll("aaa", "aa", "aaa"), "aaaa");
}

TEST(Unicode, ConvertsBothWaysAtEveryLength) {
  // The characters after "a" are the first and last of each longer UTF-8 length; those above
  // U+FFFF take a surrogate pair in UTF-16.
  EXPECT_EQ(Utf8ToUtf16("a\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"),
            u"a\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF");
  EXPECT_EQ(Utf16ToUtf8(u"a\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"),
            "a\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF");
}

TEST(Unicode, IllFormedInputBecomesReplacementCharacters) {
  // In order: a stray continuation byte, an overlong form, a cut sequence, an encoded surrogate, a
  // value above U+10FFFF and a byte that UTF-8 never uses.
  for (const std::string_view bad :
       {"\x80", "\xC0\x80", "\xE2\x82", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"}) {
    EXPECT_FALSE(IsValidUtf8(bad));
    // Each bad byte yields one replacement, so "\xE2\x82" gives two, and the "a" behind it must
    // not be swallowed.
    EXPECT_EQ(Utf8ToUtf16(Concat(bad, "a")), std::u16string(bad.size(), u'\uFFFD') + u"a");
  }
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDC00, 0xD800, 'a', 0xD800}), "\uFFFD\uFFFDa\uFFFD");
}

TEST(Format, FillsPatternsAndRefusesArgumentsThatDoNotFit) {
  // An argument that contains "%s" is inserted as it is, 64-bit values need no length modifier,
  // and a uint8_t prints as a number, not as a character.
  EXPECT_EQ(Format("%s|%s|%d|%u|%02x|%.2f|%c|%%", std::string("%s"), std::string_view(), INT64_MIN,
                   UINT64_MAX, uint8_t{10}, 0.5, 'c'),
            "%s||-9223372036854775808|18446744073709551615|0a|0.50|c|%");
  EXPECT_THROW(Format("%s %s", "one"), EConvertError);
  EXPECT_THROW(Format("%d", "text"), EConvertError);
}

TEST(Encoding, Base64GivesTheValuesOfRfc4648) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="}};
  for (const auto& [plain, encoded] : cases) {
    TBytes bytes;
    EXPECT_EQ(EncodeBase64(AsBytes(plain)), encoded);
    EXPECT_TRUE(TryDecodeBase64(Concat("\n ", encoded, "\r\n"), bytes));
    EXPECT_EQ(AsText(bytes), plain);
  }
}

TEST(Encoding, DecodersRefuseMalformedText) {
  TBytes bytes;
  for (const char* bad : {"Z", "Zg==Zg", "Z-8="}) EXPECT_FALSE(TryDecodeBase64(bad, bytes)) << bad;
  // Padding, spaces and the standard alphabet are refused here. So is "-_9": three characters
  // carry 18 bits for two bytes, and the 2 left over must be zero, but 9 stands for 61, which ends
  // in 01.
  for (const char* bad : {"-_8=", "-_9", "-_ 8", "+/8"}) EXPECT_FALSE(TryDecodeBase64Url(bad, bytes)) << bad;
  for (const char* bad : {"a", "0g"}) EXPECT_FALSE(TryDecodeHex(bad, bytes)) << bad;
  ASSERT_TRUE(TryDecodeBase64Url("-_8", bytes));
  EXPECT_EQ(EncodeHex(bytes), "fbff");
}

TEST(Encoding, PercentEscapesRoundTripAndStrayOnesStay) {
  EXPECT_EQ(EncodePercent("a b/é~?", "/"), "a%20b/%C3%A9~%3F");
  EXPECT_EQ(DecodePercent("%c3%A9+%zz%4"), "é+%zz%4");
  // The plus must become a space before escapes are decoded, or the one from %2B would be turned
  // into a space too.
  EXPECT_EQ(DecodeFormText("a+%2B"), "a +");
}

TEST(Guid, RandomOnesAreVersionFourAndReadBack) {
  const TGuid guid = TGuid::Random();
  EXPECT_NE(guid, TGuid::Random());
  EXPECT_THAT(guid.ToString(),
              MatchesRegex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})"));

  TGuid parsed;
  // The length is right, but two dashes stand where digits belong.
  EXPECT_FALSE(TGuid::TryParse("0f8fad5b-d9cb-469f-a165-70867728--0e", parsed));
  ASSERT_TRUE(TGuid::TryParse(LowerCase(guid.ToString()), parsed));
  EXPECT_EQ(parsed, guid);
}

}  // namespace
}  // namespace kiv
