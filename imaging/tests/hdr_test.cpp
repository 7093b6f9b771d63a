/*
 * Checks the Radiance HDR reader and writer: single colours against RGBE quads, whole pictures
 * against ImageMagick in both directions, and hand-made files for packets, axes, old repeats and
 * damage. Picture puts a fixed header before a resolution line and raw scanline bytes, so a test
 * spells out just those two.
 */
#include <kiv/core/arithmetic.h>
#include <kiv/imaging/hdrshared.h>

#include "helpers.h"

namespace kiv::test {
namespace {

std::string Picture(const std::string& resolution, const std::string& data) {
  return "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n" + resolution + "\n" + data;
}

// Its values are linear, and are to stay so.
TKivMemoryImage MagickReadLinear(const std::string& file) {
  return MagickRead(file, "hdr", {"-set", "colorspace", "sRGB"});
}

TEST(HDR, RoundsToEvenAndClamps) {
  // Exponent 128 divides a mantissa by 256: 128 gives 0.5 * 65535 = 32767.5, a tie that goes to
  // the even 32768.
  EXPECT_EQ(RGBEToColor({128, 0, 255, 128}), (TKivColor{32768, 0, 65279, 65535}));
  EXPECT_EQ(RGBEToColor({255, 255, 255, 255}), colWhite);
  EXPECT_EQ(ColorToRGBE(colWhite), (TRGBE{128, 128, 128, 129}));
  EXPECT_EQ(ColorToRGBE(colBlack), TRGBE());
}

TEST(HDR, AgreesWithImageMagickBothWays) {
  // Radiance run-length encodes scanlines from 8 pixels wide, so 7 takes the flat form.
  for (const int width : {7, 600}) {
    const TKivMemoryImage picture = SamplePicture(width, 20);
    const std::string ours = WriteImage(picture, TKivWriterHDR());
    EXPECT_LE(Distance(MagickReadLinear(ours), picture), 1);
    EXPECT_LE(Distance(ReadImage(ours, TKivReaderHDR()), picture), 1);
    const std::string theirs = MagickWrite(picture, "hdr");
    EXPECT_LE(Distance(ReadImage(theirs, TKivReaderHDR()), MagickReadLinear(theirs)), 1);
  }
  // After the width come four runs, one a channel: 168 is 128 + 40 repeats.
  EXPECT_EQ(WriteImage(Filled(40, 1, colWhite), TKivWriterHDR()),
            Picture("-Y 1 +X 40", Bytes({2, 2, 0, 40, 168, 128, 168, 128, 168, 128, 168, 129})));
}

TEST(HDR, ReadsOneBytePacketsAndStopsAtTheirEnd) {
  std::string data;
  for (int y = 0; y < 30; ++y) {
    data += Bytes({2, 2, 0, 100});
    // 400 packets of one literal byte make four channels of 100; the last 100 are exponents.
    for (int i = 0; i < 400; ++i) data += Bytes({1, i < 300 ? i + y : 128});
  }
  const std::string file = Picture("-Y 30 +X 100", data);
  TStringStream stream(file + "more");
  TKivMemoryImage image;
  image.LoadFromStream(stream);
  EXPECT_LE(Distance(image, MagickReadLinear(file)), 1);
  EXPECT_EQ(stream.ReadToEnd(), "more");
}

TEST(HDR, FollowsTheAxesAndOldRepeats) {
  const auto reds = [](const std::string& resolution, const std::string& data) {
    const TKivMemoryImage image = ReadImage(Picture(resolution, data), TKivReaderHDR());
    std::string text = Format("%d:", image.Width());
    for (const TKivColor color : image.Pixels()) text += static_cast<char>(Round(color.Red * 256.0 / 65535));
    return text;
  };
  const std::string pixels = "a  \200b  \200c  \200d  \200e  \200f  \200";
  EXPECT_EQ(reds("+Y 2 +X 3", pixels), "3:defabc");
  EXPECT_EQ(reds(" -Y 2  -X 3", pixels), "3:cbafed");
  // X comes first, so each scanline is a column, filled upwards: "abc" is the left one, and the
  // rows from the top are "cf", "be", "ad".
  EXPECT_EQ(reds("+X 2 +Y 3", pixels), "2:cfbead");
  // Repeats in a row are digits of base 256, the lowest first: 1 + 2 + (1 << 8) = 259 pixels of
  // "a".
  EXPECT_EQ(reds("-Y 1 +X 260", "a  \200\1\1\1\2\1\1\1\1b  \200"), "260:" + std::string(259, 'a') + "b");
}

TEST(HDR, RefusesDamageAndBombs) {
  // The 16384-wide case fills exactly one scanline, 1 + 255 + (63 << 8), and then ends. In the
  // last case three repeats of zero raise the shift to 24, where a count of 255 no longer fits a
  // signed 32-bit number.
  const std::pair<std::string, std::string> cases[] = {
      {"#?RADIANCE\r\n", "Not a Radiance HDR image"},
      {"#?RGBE\n" + std::string(4097, 'x') + "\n\n", "Invalid HDR header"},
      {"#?RGBE\nFORMAT= xyz\n\n", "Unsupported HDR format: xyz"},
      {Picture("-Y 4 +Y 4", ""), "Invalid HDR resolution: -Y 4 +Y 4"},
      {Picture("-Y 65536 +X 65536", ""), "Invalid HDR resolution: -Y 65536 +X 65536"},
      {Picture("-Y 16384 +X 16384", "abcd\1\1\1\377\1\1\1\077"), "Unexpected end of HDR data"},
      {Picture("-Y 1 +X 268435456", "abcd"), "Unexpected end of HDR data"},
      {Picture("-Y 1 +X 8", Bytes({2, 2, 0, 9})), "HDR scanline has the wrong length"},
      {Picture("-Y 1 +X 8", Bytes({2, 2, 0, 8, 0})), "Invalid HDR run length"},
      {Picture("-Y 1 +X 8", Bytes({2, 2, 0, 8, 137})), "HDR run passes the end of the scanline"},
      {Picture("-Y 1 +X 8", "\1\1\1\1"), "Invalid HDR repeat"},
      {Picture("-Y 1 +X 8", "abcd" + LE(4, {0x10101, 0x10101, 0x10101, -0xFEFEFF})),
       "HDR repeat passes the end of the scanline"}};
  for (const auto& [file, message] : cases)
    EXPECT_EQ(Refusal(file, TKivReaderHDR()), "KivImageException: " + message);
}

}  // namespace
}  // namespace kiv::test
