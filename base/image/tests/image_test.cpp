/*
 * Tests the image class, the PNG, BMP and JPEG codecs and the median cut quantizer. The codecs are
 * compared with what ImageMagick reads and writes, and with files put together or damaged by hand
 * for the cases that it would not produce. For the 8-bit formats the wide pfColor16 image is the
 * reference: reading, writing and counting colours must give the same result from either.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <kiv/core/files.h>
#include <kiv/image/bmp.h>
#include <kiv/image/handlers.h>
#include <kiv/image/jpeg.h>
#include <kiv/image/png.h>
#include <kiv/image/quantizer.h>
#include <kiv/test/images.h>

namespace kiv::test {
namespace {

TEST(Image, IsAValueWhoseMetadataSurvivesResizing) {
  TKivMemoryImage image(3, 2);
  image.SetColor(2, 1, colWhite);
  image.SetMetadata("exif", {1, 2});
  TKivMemoryImage copy = image;

  image.SetSize(2, 3);
  // Both sizes have six pixels and the white one was the sixth, so a resize that kept the old
  // memory as it was would show white here.
  EXPECT_EQ(image.Pixels().back(), colTransparent);
  EXPECT_EQ(image.GetMetadata("exif").size(), 2);
  EXPECT_EQ(copy.Row(1)[2], colWhite);
  // Column 2 was valid at width 3 and lies outside at width 2.
  EXPECT_THROW(image.GetColor(2, 1), KivImageException);
  EXPECT_THROW(image.SetSize(-1, 1), KivImageException);

  image = std::move(copy);
  EXPECT_EQ(image.GetColor(2, 1), colWhite);
  // Moving has to leave the source empty, not just in some valid state.
  EXPECT_TRUE(copy.IsEmpty());
}

TEST(Image, KeepsEightBitFormatsAndWidensThemExactly) {
  const TKivColor translucent = ColorFromBytes(10, 20, 30, 40);
  for (const TKivPixelFormat format : {pfRGBA8, pfRGB8}) {
    TKivMemoryImage image(3, 2, format);
    // Rows have no padding: six pixels take 24 bytes as RGBA and 18 as RGB.
    EXPECT_EQ(image.Bytes().size(), 6u * BytesPerPixel(format));
    // Pixels and Row hand out TKivColor, which an 8-bit image does not hold in memory.
    EXPECT_THROW(image.Pixels(), KivImageException);
    EXPECT_THROW(image.Row(0), KivImageException);

    image.Fill(ColorFromBytes(1, 2, 3));
    image.SetColor(2, 1, translucent);
    // RGB has no place for the alpha of 40, so the pixel comes back opaque.
    const TKivColor stored = format == pfRGBA8 ? translucent : ColorFromBytes(10, 20, 30);
    EXPECT_EQ(image.GetColor(2, 1), stored) << format;
    EXPECT_EQ(image.GetColor(1, 1), ColorFromBytes(1, 2, 3));
    // The last byte of this row belongs to the pixel just set: its alpha in RGBA, its blue in RGB.
    EXPECT_EQ(image.ByteRow(1).back(), format == pfRGBA8 ? 40 : 30);
    EXPECT_EQ(image.HasTranslucentPixel(), format == pfRGBA8);
    EXPECT_THROW(image.SetColor(3, 0, colWhite), KivImageException);

    image.SetMetadata("exif", {1});
    const TKivMemoryImage copy = image;
    const TKivMemoryImage wide = image.Widened();
    EXPECT_EQ(copy.PixelFormat(), format);
    EXPECT_EQ(wide.PixelFormat(), pfColor16);
    EXPECT_EQ(wide.Row(1)[2], stored);
    EXPECT_EQ(wide.Row(0)[0], ColorFromBytes(1, 2, 3));
    EXPECT_EQ(wide.Metadata(), image.Metadata());
    std::vector<TKivColor> buffer;
    EXPECT_TRUE(std::ranges::equal(image.ColorRow(1, buffer), wide.Row(1)));
    EXPECT_EQ(wide.ColorRow(1, buffer).data(), wide.Row(1).data());  // A wide row is the image's own.

    // The same size in another format is a new image.
    image.SetSize(3, 2);
    EXPECT_EQ(image.PixelFormat(), pfColor16);
    EXPECT_EQ(image.Row(1)[2], colTransparent);
  }
}

TEST(Image, AlphaOverMixesColoursThatAreNotPremultiplied) {
  const TKivColor halfRed{0xFFFF, 0, 0, 0x8000};
  EXPECT_EQ(AlphaOver(halfRed, colTransparent), halfRed);
  EXPECT_EQ(AlphaOver(colTransparent, halfRed), halfRed);
  // The upper colour comes first. White shows through by 0xFFFF - 0x8000 = 0x7FFF, which is what
  // green and blue get.
  EXPECT_EQ(AlphaOver(halfRed, colWhite), (TKivColor{0xFFFF, 0x7FFF, 0x7FFF, 0xFFFF}));
  // Blue covers half, and half of the half red below shows through, so the alpha is about 1/2 +
  // 1/4 = 3/4. Blue makes up two thirds of that and red one third, which gives 43691 and 21844 of
  // 65535.
  EXPECT_EQ(AlphaOver({0, 0, 0xFFFF, 0x8000}, halfRed), (TKivColor{21844, 0, 43691, 49151}));
}

TEST(Image, LoadsByContentAndLosesNoFileToAFailedSave) {
  const TTempFolder folder;
  const TKivMemoryImage picture = SamplePicture(9, 5);
  picture.SaveToFile(folder.PathOf("a.PNG"));
  // This save fails on a name that already exists. The earlier file must survive it, since it is
  // read again below.
  EXPECT_THROW(TKivMemoryImage().SaveToFile(folder.PathOf("a.PNG")), PNGImageException);
  EXPECT_THROW(picture.SaveToFile(folder.PathOf("a.xyz")), KivImageException);

  TKivMemoryImage loaded;
  loaded.SetMetadata("exif", {1});
  // The name says BMP but the content is PNG, so this load works only if the reader is chosen by
  // content.
  loaded.LoadFromFile(folder.Write("misnamed.bmp", ReadFile(folder.PathOf("a.PNG"))));
  EXPECT_EQ(Distance(loaded, picture), 0);
  // Loading replaces the metadata as well: the entry set above is gone, and the file has none.
  EXPECT_TRUE(loaded.Metadata().empty());
  EXPECT_THROW(loaded.LoadFromFile(folder.Write("text.png", "no image")), KivImageException);
}

TEST(Codecs, ReadNoMorePixelsThanTheReaderAllows) {
  const std::string file = WriteImage(SamplePicture(9, 5), TKivWriterPNG());
  TKivReaderPNG reader;
  // 9 * 5 = 45 pixels, so the limit itself is still allowed and 44 is the first that refuses.
  reader.MaxPixels = 45;
  EXPECT_EQ(ReadImage(file, std::move(reader)).Size(), (TKivImageSize{9, 5}));

  TKivReaderPNG strict;
  strict.MaxPixels = 44;
  TStringStream stream(file);
  TKivMemoryImage image;
  EXPECT_EQ(ErrorOf([&] { strict.ImageRead(stream, image); }),
            "KivImageException: Reading 45 pixels, more than the 44 that one read may hold");
  // Reading frame by frame is a second way into the reader and has to keep the same limit. It
  // starts again from the beginning of the file.
  stream.SetPosition(0);
  strict.BeginFrames(stream);
  TKivFrameInfo info;
  EXPECT_THROW(strict.ReadNextFrame(image, info), KivImageException);
}

TEST(Codecs, ReadWhatImageMagickWrites) {
  const struct {
    std::string Format;
    TCommand Options;
    int Tolerance = 0;  // It widens 5 and 6 bits by repeating them; we round.
  } cases[] = {
      {"png", {}},
      {"png", {"-interlace", "PNG", "-resize", "90%", "-depth", "16"}},
      {"png8", {}},
      {"png24", {"-alpha", "off", "-set", "gamma", "1"}},
      {"png", {"-alpha", "off", "-monochrome"}},
      {"bmp", {}},
      {"bmp3", {"-define", "bmp3:alpha=true"}},
      {"bmp3", {"-alpha", "off"}},
      {"bmp3", {"-alpha", "off", "-monochrome"}},
      {"bmp3", {"-alpha", "off", "-colors", "16"}},
      {"bmp3", {"-alpha", "off", "-colors", "200", "-compress", "None"}},
      {"bmp3", {"-alpha", "off", "-colors", "200", "-compress", "RLE"}},
      {"bmp", {"-alpha", "off", "-define", "bmp:subtype=RGB565"}, 1},
      {"jpg", {"-quality", "90"}, 1},
      {"jpg", {"-interlace", "JPEG", "-sampling-factor", "2x2"}, 1},
      {"jpg", {"-colorspace", "Gray"}, 1},
  };
  for (const auto& [format, options, tolerance] : cases) {
    SCOPED_TRACE(format + testing::PrintToString(options));
    const std::string file = MagickWrite(SamplePicture(37, 21, true), format, options);
    TViewStream stream(file);
    // Finding the reader and asking for the size must leave the stream where it was, because the
    // load below goes on with it without a reset.
    const TKivImageSize size = ImageHandlers().FindReaderFromStream(stream)->ImageSize(stream);
    TKivMemoryImage image;
    image.LoadFromStream(stream);
    // The first three letters turn png8, png24 and bmp3, which are variants for writing, into the
    // plain format name.
    EXPECT_LE(Distance(image, MagickRead(file, format.substr(0, 3))), tolerance);
    EXPECT_EQ(size, image.Size());

    // A file that ends after three quarters must raise an error, not pass for a picture with some
    // rows missing.
    TViewStream cut(std::string_view(file).substr(0, file.size() * 3 / 4));
    EXPECT_THROW(image.LoadFromStream(cut), EReadError);
  }
}

// Adobe's CMYK, with its inks inverted, which is what ImageMagick writes too.
TEST(JPEG, TurnsCMYKIntoRGB) {
  const std::string file = MagickWrite(SamplePicture(37, 21, false), "jpg", {"-colorspace", "CMYK"});
  EXPECT_LE(Distance(ReadImage(file, TKivReaderJPEG()), MagickRead(file, "jpg", {"-colorspace", "sRGB"})), 1);
}

// A caller that takes narrow images gets bytes for every file of up to 8 bits a channel, with alpha where the
// file has it or names a transparent colour, and exactly the colours of the wide read.
TEST(PNG, ReadsNarrowImagesExactlyWhereTheCallerTakesThem) {
  TKivMemoryImage gappy = SamplePicture(37, 21);
  // A single transparent pixel among opaque ones lets the file with few colours mark one of them
  // as transparent.
  gappy.SetColor(5, 5, ColorFromBytes(0, 0, 0, 0));
  const struct {
    TKivMemoryImage Picture;
    std::string Format;
    TCommand Options;
    TKivPixelFormat Expected;
  } cases[] = {
      {SamplePicture(37, 21, true), "png", {}, pfRGBA8},
      {SamplePicture(37, 21, true), "png", {"-interlace", "PNG"}, pfRGBA8},
      {SamplePicture(37, 21, true), "png", {"-resize", "90%", "-depth", "16"}, pfColor16},
      {SamplePicture(37, 21, true), "png8", {}, pfRGBA8},
      {SamplePicture(37, 21), "png24", {}, pfRGB8},
      {SamplePicture(37, 21), "png", {"-alpha", "off", "-monochrome"}, pfRGB8},
      {gappy, "png", {"-colors", "16"}, pfRGBA8},
  };
  for (const auto& [picture, format, options, expected] : cases) {
    SCOPED_TRACE(format + testing::PrintToString(options));
    const std::string file = MagickWrite(picture, format, options);
    TKivReaderPNG narrowing;
    narrowing.NarrowImages = true;
    const TKivMemoryImage narrow = ReadImage(file, std::move(narrowing));
    EXPECT_EQ(narrow.PixelFormat(), expected);
    // Both reads decode the same file, so any difference comes from the choice of format alone.
    EXPECT_EQ(Distance(narrow, ReadImage(file, TKivReaderPNG())), 0);
  }
}

TEST(PNG, WritesSixteenBitsMetadataAndResolution) {
  TKivMemoryImage image = SamplePicture(20, 10, true);
  EXPECT_EQ(Distance(MagickRead(WriteImage(image, TKivWriterPNG()), "png"), image), 0);

  // Byte 25 is the colour type: 2 for RGB, 6 with alpha.
  const TKivMemoryImage opaque = SamplePicture(20, 10);
  EXPECT_EQ(WriteImage(opaque, TKivWriterPNG())[25], 2);
  TKivWriterPNG withAlpha;
  withAlpha.AlwaysAlpha = true;
  EXPECT_EQ(WriteImage(opaque, std::move(withAlpha))[25], 6);
  EXPECT_EQ(WriteImage(image, TKivWriterPNG())[25], 6);

  // Channels this small would be lost in 8 bits, so they show whether the file really carries 16.
  image.SetColor(0, 0, {1, 2, 3, 4});
  // The length is given because the text contains zero bytes and would otherwise end at the first.
  image.SetMetadata("exif", ToBytes(std::string_view("II*\0\x08\0\0\0\0\0", 10)));
  image.SetMetadata("xmp", ToBytes("<x/>"));
  image.Resolution = {ruPixelsPerInch, 254, 127};
  TKivWriterPNG writer;
  writer.WordSized = true;
  const TKivMemoryImage read = ReadImage(WriteImage(image, std::move(writer)), TKivReaderPNG());
  EXPECT_EQ(Distance(read, image), 0);
  EXPECT_EQ(read.Metadata(), image.Metadata());
  // PNG counts pixels per metre, so inches do not come back: 127 an inch are 5000 a metre and are
  // read as 50 a centimetre.
  EXPECT_EQ(read.Resolution.Unit, ruPixelsPerCentimeter);
  EXPECT_EQ(read.Resolution.Y, 50);
}

TEST(PNG, WritesAnEightBitImageAsItsWideCopy) {
  TKivWriterPNG alwaysAlpha;
  alwaysAlpha.AlwaysAlpha = true;
  TKivWriterPNG wordSized;
  wordSized.WordSized = true;
  for (const bool translucent : {false, true}) {
    const TKivMemoryImage picture = SamplePicture(13, 7, translucent);
    for (const TKivPixelFormat format : {pfRGBA8, pfRGB8}) {
      const TKivMemoryImage narrow = Narrowed(picture, format);
      // The two writers take different paths. With AlwaysAlpha an RGBA image is written from its
      // own rows, while an RGB one is packed with an alpha of 255. With WordSized the rows are
      // always packed, with each byte doubled.
      for (TKivWriterPNG* writer : {&alwaysAlpha, &wordSized}) {
        TStringStream fromNarrow;
        TStringStream fromWide;
        writer->ImageWrite(fromNarrow, narrow);
        writer->ImageWrite(fromWide, narrow.Widened());
        EXPECT_EQ(fromNarrow.Text(), fromWide.Text()) << translucent << format;
      }
      // The plain writer sends RGB rows out directly, and RGBA rows too if a pixel is translucent.
      // An opaque RGBA image is packed without its alpha.
      EXPECT_EQ(WriteImage(narrow, TKivWriterPNG()), WriteImage(narrow.Widened(), TKivWriterPNG()));
    }
  }
}

TEST(PNG, RefusesAChunkLongerThanTheRestOfTheStream) {
  // A text chunk after the pixels that claims 2 GB, which libpng would take before reading a byte of it.
  std::string file = WriteImage(SamplePicture(9, 7, false), TKivWriterPNG());
  // The explicit length keeps the zero bytes, at which the literal would otherwise end.
  const std::string_view claim("\x7a\x00\x00\x25tEXtdate", 12);
  // A PNG file ends with an IEND chunk of 12 bytes: length, name and checksum, without data. The
  // claim goes right in front of it, so png_read_end is what meets it.
  file.insert(file.size() - 12, claim);
  try {
    ReadImage(file, TKivReaderPNG());
    FAIL() << "read";
  } catch (const EReadError& error) {
    EXPECT_STREQ(error.what(), "A PNG chunk of 2046820389 bytes is longer than the rest of the stream");
  }
}

std::string BitmapFile(int width, int height, int bits, TBMPCompression compression, const TBytes& palette,
                       const TBytes& pixels) {
  TBytes file = ToBytes("BM");
  // The pixels start after 14 bytes of file header, 40 of bitmap header and the palette, so at 54
  // + 8 = 62 with two colours.
  for (const size_t field : {size_t{0}, size_t{0}, 54 + palette.size(), size_t{40}})
    AppendLE<uint32_t>(file, field);
  // The third field packs two 16-bit ones: one plane in the low half and the bits per pixel in the
  // high half, so 4 bits give 0x00040001.
  for (const int field :
       {width, height, 1 | bits << 16, int(compression), 0, 0, 0, int(palette.size() / 4), 0}) {
    AppendLE<int32_t>(file, field);
  }
  Append(file, palette);
  Append(file, pixels);
  return std::string(AsText(file));
}

TEST(BMP, FollowsFourBitRunsLiteralsAndMoves) {
  const TBytes runs{3, 0x10, 0, 3, 0x01, 0x10, 0, 0, 0, 2, 4, 0, 9, 0x11, 0, 1};
  // The negative height says that the file gives its rows from the top. The width is 6, so the
  // first six characters of the expected picture are the upper row.
  const TKivMemoryImage image =
      ReadImage(BitmapFile(6, -2, 4, bmpRLE4, {0, 0, 0, 0, 255, 255, 255, 0}, runs), TKivReaderBMP());
  std::string picture;
  for (const TKivColor color : image.Pixels()) picture += color == colWhite ? '#' : '.';
  EXPECT_EQ(picture, "#.#.##....##");
}

TEST(BMP, TakesAFourthByteOfZeroThroughoutForOpaque) {
  // Blue comes first in the file, so 1, 2, 3 are read as red 3, green 2 and blue 1. Taken as
  // alpha, the zero would make the whole picture invisible.
  EXPECT_EQ(ReadImage(BitmapFile(1, 1, 32, bmpNone, {}, {1, 2, 3, 0}), TKivReaderBMP()).GetColor(0, 0),
            ColorFromBytes(3, 2, 1));
}

TEST(BMP, SizesNoImageFromAHeaderAlone) {
  // At 16384 a side the header claims 16384 * 16384 * 3 = 805306368 bytes of pixels, and the file
  // has four. The load must fail and leave the image empty.
  for (const int side : {16384, 65535}) {
    TKivMemoryImage image;
    TStringStream stream(BitmapFile(side, side, 24, bmpNone, {}, {0, 0, 0, 0}));
    EXPECT_THROW(image.LoadFromStream(stream), EError);
    EXPECT_TRUE(image.IsEmpty());
  }
}

TEST(Quantizer, KeepsFewColoursAndStaysCloseToMany) {
  TKivMedianCutQuantizer few;
  few.Add(PictureWithColors(10, 10, 7));
  few.Add(PictureWithColors(10, 10, 12));
  // Sixteen colours are asked for and twelve come back: splitting stops once no box has any
  // spread, and the mean of a box with one colour is that colour. The order follows the splits, so
  // it is not compared.
  EXPECT_TRUE(std::ranges::is_permutation(few.Palette(16), PictureWithColors(12, 1, 12).Pixels()));

  const TKivMemoryImage picture = SamplePicture(64, 64);
  TKivMedianCutQuantizer many;
  many.Add(picture);
  const std::vector<TKivColor> palette = many.Palette(256);
  ASSERT_EQ(palette.size(), 256);
  for (const TKivPixelFormat format : {pfRGBA8, pfRGB8}) {
    TKivMedianCutQuantizer narrow;
    narrow.Add(Narrowed(picture, format));
    // Add narrows wide channels before it counts them, so the 8-bit copies fill the same counts.
    EXPECT_EQ(narrow.Palette(256), palette) << format;
  }
  // One step of 8 bits is 257 in 16 bits, so each pixel must have a palette entry less than 48
  // such steps away, summed over the three channels.
  for (const TKivColor color : picture.Pixels()) {
    ASSERT_TRUE(std::ranges::any_of(palette, [&](TKivColor entry) {
      return std::abs(entry.Red - color.Red) + std::abs(entry.Green - color.Green) +
                 std::abs(entry.Blue - color.Blue) <
             48 * 257;
    }));
  }
}

}  // namespace
}  // namespace kiv::test
