/*
 * Checks the WebP reader and writer mainly against other programs: cwebp makes files, dwebp and
 * Pillow decode them, webpinfo validates them and ImageMagick turns them upright. For cases that
 * no encoder would produce, Chunk, Riff, Canvas and Lossless assemble files from single fields and
 * bits. Further tests pin down the error texts, the exact number of pixels that a read may hold,
 * and the equality of 8-bit and 16-bit results. Comparisons with libwebp are exact, except where a
 * blended animation frame may differ by 1.
 */
#include <kiv/core/text.h>
#include <kiv/imaging/kivimgexif.h>
#include <kiv/imaging/kivwebpvp8.h>

#include "helpers.h"
#include "vp8/residuals.h"
#include "vp8l/bitwriter.h"

namespace kiv::test {
namespace {

std::string Cwebp(const TKivCustomImage& image, std::string_view options) {
  // The folder must outlive the command, which reads its input from there. Options are split at
  // single spaces, so none may contain one.
  const TTempFolder folder;
  TCommand command{"cwebp", "-quiet", folder.Write("in.pam", ToPAM(image)), "-o", "-"};
  for (const std::string_view option : Split(options, ' ')) command.emplace_back(option);
  return OutputOf(command);
}

TKivMemoryImage Dwebp(std::string_view file) {
  return FromPAM(OutputOf({"dwebp", "-pam", "-o", "-", "--", "-"}, file));
}

// Raises unless the file is valid.
std::string Webpinfo(std::string_view file) {
  const TTempFolder folder;
  return OutputOf({"webpinfo", folder.Write("a.webp", file)});
}

std::string Chunk(const std::string& fourCC, const std::string& payload) {
  // The size field leaves out the padding byte that follows a payload of odd length.
  return fourCC + LE(4, {std::ssize(payload)}) + payload + std::string(payload.size() % 2, 0);
}

std::string Riff(const std::string& chunks) { return Chunk("RIFF", "WEBP" + chunks); }

std::string Canvas(int flags, int width, int height) {
  // Sizes are stored less one in 24 bits. Of the flags, the tests use 2 for animation, 8 for Exif
  // and 16 for alpha.
  return Chunk("VP8X", LE(4, {flags}) + LE(3, {width - 1, height - 1}));
}

// A lossless chunk of 2 by 1 pixels, from pairs of a value and its number of bits.
std::string Lossless(const std::vector<std::vector<std::pair<int, int>>>& parts) {
  vp8l::TBitWriter bits;
  // After the signature byte come width and height less one in 14 bits each, the alpha bit and the
  // version. The value 1 in 32 bits thus means a width of 2, a height of 1 and zeros for the rest.
  bits.WriteBits(0x2F, 8);
  bits.WriteBits(1, 32);
  for (const auto& part : parts) {
    for (const auto& [value, count] : part) bits.WriteBits(value, count);
  }
  return Chunk("VP8L", std::string(AsText(std::move(bits).Flush())));
}

TEST(WebPReader, DecodesBitForBitAsLibwebpDoes) {
  // The options reach the separate paths of the decoder: the simple loop filter with -nostrong,
  // none with -f 0, one segment or several, and alpha stored plain or compressed.
  const char* const lossy[] = {"-q 0", "-q 30 -segments 1 -f 100 -sharpness 7",
                               "-q 60 -nostrong -f 60 -sharpness 3", "-q 100 -f 0 -alpha_method 0",
                               "-q 80 -m 6 -sns 100 -alpha_filter best -alpha_q 60"};
  const char* const lossless[] = {"-lossless -z 0", "-lossless -z 5 -exact", "-lossless -z 8",
                                  "-near_lossless 40"};
  // Sizes such as 161 by 99 and 1 by 17 leave macroblocks of 16 by 16 partly filled, and the
  // pictures of 3 and 40 colours suit a palette.
  const TKivMemoryImage pictures[] = {SamplePicture(161, 99, true),  SamplePicture(48, 32),
                                      SamplePicture(1, 17),          PictureWithColors(37, 20, 3),
                                      PictureWithColors(37, 20, 40), SamplePicture(24, 1100)};
  for (const TKivMemoryImage& picture : pictures) {
    for (const std::span<const char* const> group : {std::span<const char* const>(lossy), {lossless}}) {
      for (const char* options : group) {
        const std::string file = Cwebp(picture, options);
        EXPECT_EQ(Distance(ReadImage(file, TKivReaderWebP()), Dwebp(file)), 0)
            << picture.Width() << ' ' << options;
      }
    }
  }
}

// Damaged files give coefficients near the limits of 16 bits. Where a block has more than its first three,
// libwebp's inverse transform works in lanes of 16 bits, whose sums wrap: 32767 and 32767 in one column add
// to -2, so that the block adds nothing, where sums of 32 bits would add 8192 to its top and bottom rows.
TEST(VP8Decoder, WrapsTheSumsOfAFullInverseTransformAsLibwebpDoes) {
  vp8::TMacroblock macroblock;
  // Coefficients 0 and 8 share the first column. Bit 0 of each mask below stands for block 0.
  macroblock.Blocks[0][0] = macroblock.Blocks[0][8] = 32767;
  macroblock.CodedBlocks = macroblock.BlocksWithAC = macroblock.WrappingBlocks = 1;
  std::array<uint8_t, 4 * 4> samples;
  samples.fill(100);
  vp8::AddResidual(macroblock, 0, samples.data(), 4);
  EXPECT_THAT(samples, testing::Each(100));
  // The samples are still 100 after the first call, so they serve again. Without the wrap, (65534
  // + 4) >> 3 adds 8192, which is clamped to 255.
  macroblock.WrappingBlocks = 0;
  vp8::AddResidual(macroblock, 0, samples.data(), 4);
  EXPECT_THAT(std::span(samples).first(4), testing::Each(255));
}

// Four colours in stripes of uneven widths.
TKivMemoryImage FewColours(int width, int height) {
  const TKivColor colours[] = {colBlack, colWhite, ColorFromBytes(200, 30, 90, 128), colTransparent};
  TKivMemoryImage image(width, height);
  for (int y = 0; y < height; ++y) {
    // The square of x is 0 modulo 4 for even x and 1 for odd x, so a row alternates two
    // neighbouring colours and y moves the pair along. Row 0 goes black, white, black; row 3 goes
    // transparent, black, transparent.
    for (int x = 0; x < width; ++x) image.SetColor(x, y, colours[(x * x + y) % 4]);
  }
  return image;
}

TEST(WebPReader, DecodesStillsIntoEightBitsWhereAllowed) {
  const TKivMemoryImage opaque = SamplePicture(45, 30);
  const TKivMemoryImage translucent = SamplePicture(45, 30, true);
  TKivImageList frames;
  AddFrame(frames, opaque);
  AddFrame(frames, SamplePicture(20, 10), {.Left = 2});
  frames.FramesInfo = {45, 30, 2};
  // The format follows the kind of file rather than its pixels: an opaque lossless picture still
  // comes with alpha, and only a lossy one without an alpha plane comes as RGB.
  const std::pair<std::string, TKivPixelFormat> cases[] = {
      {Cwebp(opaque, "-q 70"), pfRGB8},
      {Cwebp(translucent, "-q 70"), pfRGBA8},
      {Cwebp(translucent, "-lossless"), pfRGBA8},
      {Cwebp(opaque, "-lossless"), pfRGBA8},
      {Cwebp(FewColours(45, 30), "-lossless"), pfRGBA8},  // Packed several pixels to a word.
      {WriteFrames(frames, TKivWriterWebP()), pfRGBA8},   // Composed in bytes.
  };
  for (const auto& [file, format] : cases) {
    TKivReaderWebP reader;
    reader.NarrowImages = true;
    const TKivMemoryImage image = ReadImage(file, std::move(reader));
    EXPECT_EQ(image.PixelFormat(), format);
    // The narrow result has to hold the same colours as the default 16-bit one.
    EXPECT_EQ(Distance(image, ReadImage(file, TKivReaderWebP())), 0) << format;

    // A writer that takes only 16-bit colours is given them.
    EXPECT_EQ(WriteImage(image, TKivWriterWebP()), WriteImage(image.Widened(), TKivWriterWebP()));
  }

  // Turned upright in its own format.
  const std::string exif = std::string(AsText(ExifWithOrientation(6)));
  // Dropping 12 bytes removes the RIFF header and leaves the image chunk, which is wrapped again
  // behind a canvas with the Exif flag. Orientation 6 swaps the sides, from 45 by 30 to 30 by 45.
  const std::string file = Riff(Canvas(8, 45, 30) + cases[0].first.substr(12) + Chunk("EXIF", exif));
  TKivReaderWebP reader;
  reader.NarrowImages = true;
  const TKivMemoryImage turned = ReadImage(file, std::move(reader));
  EXPECT_EQ(turned.PixelFormat(), pfRGB8);
  EXPECT_EQ(turned.Size(), (TKivImageSize{30, 45}));
  EXPECT_EQ(Distance(turned, ReadImage(file, TKivReaderWebP())), 0);
}

TEST(WebPReader, UndoesEveryAlphaFilter) {
  const std::string bitstream = Cwebp(SamplePicture(9, 7), "-q 50").substr(12);
  // Any 63 bytes will do as the alpha data, one for each pixel, so a piece of a PAM file is taken.
  const std::string plane = ToPAM(SamplePicture(9, 7, true)).substr(100, 9 * 7);
  for (int filter = 0; filter < 4; ++filter) {
    // The low two bits of the header byte are 0 for uncompressed data, and the filter sits in the
    // two above: filter 2 gives the byte 8.
    const std::string alpha = Bytes({filter << 2}) + plane;
    const std::string file = Riff(Canvas(16, 9, 7) + Chunk("ALPH", alpha) + bitstream);
    const TKivMemoryImage expected = Dwebp(file);
    EXPECT_EQ(Distance(ReadImage(file, TKivReaderWebP()), expected), 0) << filter;

    int width = 0;
    int height = 0;
    // The decoder takes the payload, so the 8 bytes of the chunk header are skipped. It also sets
    // the width and height that WebPApplyAlpha needs, and so has to run first.
    TWebPPixels pixels = VP8Decode(AsBytes(bitstream).subspan(8), width, height);
    WebPApplyAlpha(AsBytes(alpha), width, height, pixels);
    EXPECT_TRUE(std::ranges::equal(pixels, expected.Pixels(), {}, WebPPixelToColor));
  }
}

TEST(WebPReader, NamesWhatIsWrong) {
  // Twenty bytes are the RIFF header of 12 and the chunk header of 8, so both strings begin at the
  // payload.
  const std::string lossy = Cwebp(SamplePicture(64, 64), "-q 90").substr(20);
  const std::string lossless = Cwebp(SamplePicture(64, 64), "-lossless").substr(20);
  const std::vector<std::pair<int, int>> zero{{1, 1}, {0, 3}};  // A simple code of the symbol 0.
  // A simple code with one symbol of 8 bits, 255.
  const std::vector<std::pair<int, int>> white{{1, 1}, {0, 1}, {1, 1}, {255, 8}};
  const std::string animation = Canvas(2, 11, 10);
  // Most inputs break one rule only, so that its own message appears. A frame offset is stored
  // halved: 1 puts a frame 10 wide at column 2, and 12 exceeds the canvas of 11, while at 0 it
  // fits and merely lacks an image. The 64 by 64 picture is cut to 5 bytes, just enough for its
  // size, so the mismatch must be found before decoding. Three codes of length 1 are too many, and
  // lengths 1 and 2 alone leave a gap. Symbol 255 is too large for the fifth code, that of
  // distances.
  const std::pair<std::string, std::string> cases[] = {
      {Riff(Chunk("VP8 ", lossy)).substr(0, 100),
       "Truncated WebP file: WebP chunk beyond the end of the file"},
      {"RIFF" + LE(4, {0}) + "WEBPVP8L", "WebP file without chunks"},
      {Riff(Canvas(0, 16384, 16384)), "WebP file without an image"},
      {Riff(Canvas(0, 16385, 16384)), "WebP canvas too large"},
      {Riff(animation + Chunk("ANMF", LE(3, {1, 0, 9, 9, 0}) + "\0"s)), "WebP frame outside the canvas"},
      {Riff(animation + Chunk("ANMF", LE(3, {0, 0, 9, 9, 0}) + "\0"s)), "WebP frame without an image"},
      {Riff(Canvas(0, 64, 65) + Chunk("VP8L", lossless.substr(0, 5))),
       "WebP image of another size than its frame or canvas"},
      {Riff(Chunk("VP8 ", "\x01" + lossy.substr(1))), "Invalid VP8 chunk"},
      {Riff(Chunk("VP8 ", lossy.substr(0, 20))), "Truncated VP8 header"},
      {Riff(Chunk("VP8 ", lossy.substr(0, lossy.size() - 20))), "Truncated VP8 token partition"},
      {Riff(Chunk("VP8L", lossless.substr(0, lossless.size() - 20))), "Truncated WebP data"},
      {Riff(Lossless({{{1, 1}, {2, 2}, {1, 1}, {2, 2}}})), "A VP8L transform is used twice"},
      {Riff(Lossless({{{0, 1}, {1, 1}, {12, 4}}})), "Invalid colour cache size in WebP data"},
      {Riff(Lossless({{{0, 3}, {0, 5}, {1, 3}, {1, 3}, {1, 3}}})),
       "Over-subscribed prefix code in WebP data"},
      {Riff(Lossless({{{0, 3}, {0, 5}, {1, 3}, {2, 3}}})), "Incomplete prefix code in WebP data"},
      {Riff(Lossless({{{0, 3}}, zero, zero, zero, zero, white})), "Invalid simple prefix code in WebP data"},
      // One tile that names group 65535, and no groups.
      {Riff(Lossless({{{0, 2}, {1, 1}, {0, 4}}, white, white, zero, zero, zero})),
       "Empty prefix code in WebP data"},
  };
  for (const auto& [file, message] : cases)
    EXPECT_EQ(Refusal(file, TKivReaderWebP()), "EWebPError: " + message);

  TWebPPixels pixels(4);
  // A lone byte 0x40 is invalid. Four zero bytes are a plain header and three alpha values, one
  // short of the four pixels.
  EXPECT_EQ(ErrorOf([&] { WebPApplyAlpha(TBytes{0x40}, 2, 2, pixels); }), "EWebPError: Invalid ALPH chunk");
  EXPECT_EQ(ErrorOf([&] { WebPApplyAlpha(TBytes(4), 2, 2, pixels); }), "EWebPError: Truncated ALPH chunk");
}

TEST(WebPReader, TurnsAStillUprightAsImageMagickDoes) {
  // The names stand in the order of the Exif values 1 to 8, hence the index less one below.
  const char* const names[] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft",
                               "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
  TKivMemoryImage picture = SamplePicture(7, 4);
  // Written before the loop sets any Exif data, so this file carries no orientation.
  const std::string plain = WriteImage(picture, TKivWriterWebP());
  for (int orientation = 1; orientation <= 8; ++orientation) {
    // The blob goes in with the marker header that JPEG puts before it, and comes back without it.
    // Its orientation comes back as 1, so the upright picture would not be turned a second time.
    picture.SetMetadata("exif", ToBytes(Concat(ExifMarkerHeader, AsText(ExifWithOrientation(orientation)))));
    const TKivMemoryImage read = ReadImage(WriteImage(picture, TKivWriterWebP()), TKivReaderWebP());
    EXPECT_EQ(Distance(read, MagickRead(ToPAM(picture), "pam",
                                        {"-orient", names[orientation - 1], "-auto-orient"})),
              0);
    EXPECT_EQ(ToBytes(read.GetMetadata("exif")), ExifWithOrientation(1));
  }

  // Two files in one stream, into one image: the second must not be turned by the first one's blob.
  TStringStream both(WriteImage(picture, TKivWriterWebP()) + plain);
  TKivReaderWebP reader;
  TKivMemoryImage reused;
  // The first file holds orientation 8 and is read without turning, which may leave that blob in
  // the image. The second has none, so with turning switched on it must still come out as it is.
  // Each read has to stop at the end of its own file.
  for (const bool apply : {false, true}) {
    reader.ApplyOrientation = apply;
    reader.ImageRead(both, reused);
    EXPECT_EQ(Distance(reused, picture), 0);
  }
}

std::unique_ptr<TKivReaderWebP> LimitedReader(int64_t maxPixels, bool composite = true) {
  auto reader = std::make_unique<TKivReaderWebP>();
  reader->MaxPixels = maxPixels;
  reader->CompositeFrames = composite;
  return reader;
}

// The frames that could be read into one image, one after another, before the reader refused one.
int FramesReadInTurn(const std::string& file, TKivCustomImageReader& reader) {
  TStringStream stream(file);
  TKivMemoryImage image;
  TKivFrameInfo info;
  int count = 0;
  // This stands outside the try block, so a refusal by BeginFrames itself reaches the caller and
  // is not counted as 0 frames.
  reader.BeginFrames(stream);
  try {
    while (reader.ReadNextFrame(image, info)) ++count;
  } catch (const KivImageException&) {
  }
  return count;
}

TEST(WebPReader, CountsThePixelsHeldAtOnceBeforeDecoding) {
  TKivImageList list;
  list.FramesInfo = {64, 64};
  // Each frame is a single pixel, so the limits below show whole canvases plus 1 for the frame
  // being decoded.
  for (const int offset : {0, 2, 4}) AddFrame(list, SamplePicture(1, 1), {.Left = offset, .Top = offset});
  const std::string file = WriteFrames(list, TKivWriterWebP());
  // Within this test the name is the count of 4096 pixels and hides the function Canvas.
  constexpr int64_t Canvas = 64 * 64;

  // The compositor's canvas and a composed copy; then the frame being decoded.
  TStringStream stream(file);
  EXPECT_EQ(ErrorOf([&] { LimitedReader(2 * Canvas - 1)->BeginFrames(stream); }),
            "KivImageException: Reading 8192 pixels, more than the 8191 that one read may hold");
  // Two canvases let the reading begin but leave no room for the one decoded pixel. With one more,
  // all three frames pass, as that pixel is given back after each frame.
  EXPECT_EQ(FramesReadInTurn(file, *LimitedReader(2 * Canvas)), 0);
  EXPECT_EQ(FramesReadInTurn(file, *LimitedReader(2 * Canvas + 1)), 3);
  // A single image is the first frame, which is given the compositor's canvas.
  EXPECT_EQ(ReadImage(file, std::move(*LimitedReader(Canvas + 1))).Size(), (TKivImageSize{64, 64}));

  // A list keeps every frame, and composed each is a canvas; the last one is given the compositor's own.
  TKivImageList partial;
  stream.SetPosition(0);
  // The second frame needs the kept first one, the compositor's canvas, its own copy and one
  // pixel: 3 * 4096 + 1. The third needs no more, since the compositor's canvas becomes its
  // picture. One pixel less therefore stops the read after one frame.
  EXPECT_THROW(partial.LoadFromStream(stream, *LimitedReader(3 * Canvas)), KivImageException);
  EXPECT_EQ(partial.GetCount(), 1);
  EXPECT_EQ(ReadFrames(file, std::move(*LimitedReader(3 * Canvas + 1))).GetCount(), 3);
  // Without composing, a list holds just the frames as stored, here one pixel each. The limit of 2
  // then keeps two frames, which also shows that the list was emptied before the new read.
  EXPECT_EQ(ReadFrames(file, std::move(*LimitedReader(3, false))).GetCount(), 3);
  stream.SetPosition(0);
  EXPECT_THROW(partial.LoadFromStream(stream, *LimitedReader(2, false)), KivImageException);
  EXPECT_EQ(partial.GetCount(), 2);

  // A still in 8 bits a channel counts at its share of 16-bit pixels: half in RGBA, three eighths in RGB.
  const TKivMemoryImage picture = SamplePicture(64, 64);
  // The shares are 2048 and 1536 pixels. Each limit is tried exactly, where the read must succeed,
  // and one below, where it must fail.
  for (const auto& [still, share] : {std::pair{Cwebp(picture, "-lossless"), Canvas / 2},
                                     std::pair{Cwebp(picture, "-q 70"), Canvas * 3 / 8}}) {
    for (const int64_t maxPixels : {share - 1, share}) {
      auto reader = LimitedReader(maxPixels);
      reader->NarrowImages = true;
      EXPECT_EQ(ErrorOf([&] { ReadImage(still, std::move(*reader)); }).empty(), maxPixels == share) << share;
    }
  }
}

TEST(WebPReader, ComposesAnOnlyFrameWithoutASecondCanvas) {
  for (const TKivFrameBlend blend : {fbReplace, fbAlphaOver}) {
    TKivMemoryImage picture = SamplePicture(8, 8, true);
    // A colour under zero alpha tells the two blends apart: replacing copies it, while drawing
    // over the canvas leaves the canvas as it was.
    picture.SetColor(1, 1, ColorFromBytes(200, 100, 50, 0));
    TKivImageList list;
    list.FramesInfo = {8, 8};
    AddFrame(list, picture, {.Duration = 40, .Blend = blend});
    AddFrame(list, SamplePicture(8, 8), {.Duration = 40});
    // Without its second frame, which a writer would not leave alone.
    std::string file = WriteFrames(list, TKivWriterWebP());
    // Cutting at the last frame chunk leaves an animation of one frame, whose RIFF size still
    // counts the missing part.
    file.resize(file.rfind("ANMF"));

    TKivMemoryImage expected(8, 8);
    TKivFrameCompositor(8, 8, colTransparent).Add(picture, {.Blend = blend}, &expected);
    // The limit of 64 is exactly one picture of 8 by 8, so the frame has to become the canvas
    // itself.
    const TKivImageList read = ReadFrames(file, std::move(*LimitedReader(64)));
    ASSERT_EQ(read.GetCount(), 1);
    EXPECT_EQ(Distance(read.GetImage(0), expected), 0);
  }
}

TEST(WebPWriter, WritesStillsThatLibwebpDecodesExactly) {
  std::vector<TKivMemoryImage> pictures{SamplePicture(150, 97, true), SamplePicture(1, 300),
                                        Filled(1, 1, colBlack), Filled(200, 100, colWhite)};
  // The counts lie at the limits of the palette: up to 2, 4 and 16 colours are packed 8, 4 and 2
  // pixels to a word, 256 is the largest palette, and 257 goes without one.
  for (const int colors : {2, 4, 16, 17, 256, 257}) pictures.push_back(PictureWithColors(33, 19, colors));
  for (const TKivMemoryImage& picture : pictures) {
    const std::string file = WriteImage(picture, TKivWriterWebP());
    EXPECT_THAT(Webpinfo(file), HasSubstr(picture.HasTranslucentPixel() ? "Alpha: 1" : "Alpha: 0"));
    // The image chunk comes directly after the RIFF header, with no canvas chunk before it.
    EXPECT_EQ(file.substr(12, 4), "VP8L");
    EXPECT_EQ(Distance(Dwebp(file), picture), 0);
    EXPECT_EQ(Distance(ReadImage(file, TKivReaderWebP()), picture), 0);
  }
  // The file may be up to a quarter larger than that of cwebp, which guards the compression
  // without fixing an exact size.
  EXPECT_LT(WriteImage(pictures[0], TKivWriterWebP()).size(), Cwebp(pictures[0], "-lossless").size() * 5 / 4);
}

TEST(WebPWriter, KeepsMetadataAndMakesOneFrameAStill) {
  TKivMemoryImage picture = SamplePicture(10, 10, true);
  // The profile of 3 bytes and the XMP text of 5 are both odd in length, so a padding byte that
  // came back with them would show in the comparison at the end.
  picture.SetMetadata("icc", {1, 2, 3});
  picture.SetMetadata("exif", ExifWithOrientation(1));
  picture.SetMetadata("xmp", ToBytes("<odd>"));
  TKivImageList list;
  // An animation refuses the odd offset, but a single frame becomes a still, which has no offset
  // or duration to store.
  list.Add(picture, {.Left = 1, .Duration = 5});
  const std::string file = WriteFrames(list, TKivWriterWebP());
  EXPECT_THAT(Webpinfo(file), Not(HasSubstr("ANMF")));
  // Byte 20 is the first of the canvas chunk's payload. Its flags stand for the colour profile,
  // alpha, Exif and XMP, in this order.
  EXPECT_EQ(file[20], 32 | 16 | 8 | 4);
  EXPECT_EQ(Distance(Dwebp(file), picture), 0);
  EXPECT_EQ(ReadImage(file, TKivReaderWebP()).Metadata(), picture.Metadata());
}

TEST(WebPWriter, WritesAnimationsThatComposeAsInLibwebp) {
  TKivImageList list;
  // The loop count of 70000 exceeds its 16 bits and the first duration its 24, so both are
  // expected back as the largest value that fits.
  list.FramesInfo = {40, 30, 3, 70000, ColorFromBytes(1, 2, 3, 4)};
  AddFrame(list, SamplePicture(36, 30), {.Duration = 20'000'000});
  // This frame is drawn over the first and then cleared to the background. The third overlaps its
  // corner, so a missed disposal would show there.
  AddFrame(list, SamplePicture(20, 20, true),
           {.Left = 10, .Top = 6, .Duration = 40, .Disposal = fdBackground, .Blend = fbAlphaOver});
  AddFrame(list, SamplePicture(9, 9, true), {.Left = 28, .Top = 2, .Duration = 50});
  const std::string file = WriteFrames(list, TKivWriterWebP());
  Webpinfo(file);

  const std::vector<TKivMemoryImage> expected = PillowFrames(file);
  const TKivImageList composed = ReadFrames(file, TKivReaderWebP());
  TKivReaderWebP reader;
  reader.CompositeFrames = false;
  const TKivImageList stored = ReadFrames(file, std::move(reader));
  // The list is changed only after writing, to hold what the file can store.
  list.FramesInfo.LoopCount = 65535;
  list.GetFrame(0).Info.Duration = 0xFFFFFF;
  EXPECT_EQ(composed.FramesInfo, list.FramesInfo);
  TKivReaderWebP narrowing;
  narrowing.NarrowImages = true;
  const TKivImageList narrow = ReadFrames(file, std::move(narrowing));
  for (int i = 0; i < 3; ++i) {
    // Only the second frame blends translucent pixels, where rounding may differ by 1.
    EXPECT_LE(Distance(composed.GetImage(i), expected.at(i)), i == 1 ? 1 : 0);
    EXPECT_EQ(narrow.GetImage(i).PixelFormat(), pfRGBA8);
    EXPECT_LE(Distance(narrow.GetImage(i), expected.at(i)), i == 1 ? 1 : 0);
    // A composed frame fills the canvas, so its offset, disposal and blend fall back to the
    // defaults and only the duration remains.
    EXPECT_EQ(composed.GetFrame(i).Info, TKivFrameInfo{.Duration = list.GetFrame(i).Info.Duration});
    EXPECT_EQ(Distance(stored.GetImage(i), list.GetImage(i)), 0);
    EXPECT_EQ(stored.GetFrame(i).Info, list.GetFrame(i).Info);
  }
}

TEST(WebPWriter, RefusesFramesThatTheFormatLacksAndGrowsAnOpenCanvas) {
  const TKivMemoryImage frame = SamplePicture(20, 20);
  TStringStream stream;
  TKivWriterWebP writer;
  const auto errorOf = [&](const TKivCustomImage& image, const TKivFrameInfo& info) {
    return ErrorOf([&] { writer.WriteNextFrame(image, info); });
  };
  writer.BeginFrames(stream, {20, 20});
  // 2 + 20 rows exceed the 20 of a canvas whose size was given.
  EXPECT_EQ(errorOf(frame, {.Top = 2}), "EWebPError: WebP frame outside the canvas");

  // Without a size the canvas is open and no frame can lie outside it. The writer is begun again
  // on the same stream, and the refusals that follow must leave it able to write.
  writer.BeginFrames(stream, {});
  EXPECT_EQ(errorOf(frame, {.Left = 1}), "EWebPError: A WebP frame is placed at even offsets");
  EXPECT_EQ(errorOf(frame, {.Disposal = fdPrevious}),
            "EWebPError: WebP has no disposal to the previous frame");
  EXPECT_EQ(errorOf(TKivMemoryImage(16385, 1), {}),
            "EWebPError: A WebP image is 1 to 16384 pixels wide and high");
  writer.WriteNextFrame(frame);
  writer.WriteNextFrame(frame, {.Left = 10, .Top = 6});
  writer.EndFrames();
  // The second frame ends at 10 + 20 and 6 + 20, which sets the canvas to 30 by 26.
  EXPECT_EQ(ReadFrames(stream.Text(), TKivReaderWebP()).FramesInfo, (TKivFramesInfo{30, 26, 2}));
}

}  // namespace
}  // namespace kiv::test
