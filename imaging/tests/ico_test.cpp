/*
 * Checks reading and writing of icon and cursor files, partly on files built byte by byte and
 * partly against icotool. IconOf and BitmapHeader build tiny icons in which a test can bend a
 * single field, while whole pictures pass through icotool in one direction or the other. Refusals
 * are compared by the start or the whole of the error text, so a reworded message fails here just
 * as a lost check does.
 */
#include "helpers.h"

namespace kiv::test {
namespace {

// The file header takes 6 bytes and the one directory entry 16, which gives the data offset of 22.
// Width and height in the entry stay 0, whatever the bitmap header says.
std::string IconOf(const std::string& entry, int planes = 1) {
  return LE(2, {0, 1, 1, 0, 0, planes, 32}) + LE(4, {std::ssize(entry), 22}) + entry;
}

// The height counts colour rows and mask rows together, so a doubleHeight of 2 is a picture one
// row high. One palette colour is declared at every depth, which the 8-bit run test relies on.
std::string BitmapHeader(int width, int doubleHeight, int bits, int compression = 0) {
  return LE(4, {40, width, doubleHeight, 1 | bits << 16, compression, 0, 0, 0, 1, 0});
}

TEST(ICOReader, ReadsEveryDepthThatIcotoolWritesAndPicksTheBest) {
  const TTempFolder folder;
  // The colour counts lead icotool to 1, 4 and 8 bits. At 33 pixels a 1-bit row just overruns 32
  // bits, so with padding to 4 bytes it takes 8.
  std::vector<TKivMemoryImage> pictures{PictureWithColors(33, 16, 1), PictureWithColors(17, 16, 9),
                                        PictureWithColors(48, 48, 200), SamplePicture(48, 48),
                                        SamplePicture(21, 21, true)};
  const int depths[] = {1, 4, 8, 24, 32};
  TCommand command{"icotool", "--create"};
  for (int i = 0; i < 5; ++i) {
    pictures[i].SetColor(9, 3, colTransparent);
    command.push_back(folder.PathOf(Format("%d.png", i)));
    pictures[i].SaveToFile(command.back());
  }
  TStringStream stream(OutputOf(command));
  const TKivImageList list = ReadFrames(stream.Text(), TKivReaderICO());
  TKivReaderICO reader;
  reader.LoadFromStream(stream);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(reader.GetEntry(i).BitsPerPixel, depths[i]);
    EXPECT_EQ(Distance(list.GetImage(i), pictures[i]), 0) << i;
    EXPECT_EQ(list.GetFrame(i).Info.Kind, fkVariant);
  }
  // Size decides before depth: the 32-bit picture is only 21 by 21, and of the two at 48 by 48 the
  // 24-bit one beats the 8-bit one.
  EXPECT_EQ(Distance(ReadImage(stream.Text(), TKivReaderICO()), pictures[3]), 0);
}

TEST(ICOReader, HonoursTheMaskOnlyWithoutAlpha) {
  const auto read = [](int alpha) {
    const TKivMemoryImage image = ReadImage(
        IconOf(BitmapHeader(2, 2, 32) + Bytes({3, 2, 1, alpha, 3, 2, 1, 0, 0x80, 0, 0, 0})), TKivReaderICO());
    return std::vector(image.Pixels().begin(), image.Pixels().end());
  };
  // The mask byte 0x80 covers the first pixel. With no alpha in the whole picture it applies; a
  // single alpha of 9 is enough to have it ignored.
  EXPECT_THAT(read(0), ElementsAre(colTransparent, ColorFromBytes(1, 2, 3)));
  EXPECT_THAT(read(9), ElementsAre(ColorFromBytes(1, 2, 3, 9), ColorFromBytes(1, 2, 3, 0)));

  // Runs have no mask, and leave what they do not draw transparent, as in a bitmap file.
  const TKivMemoryImage runs =
      ReadImage(IconOf(BitmapHeader(3, 2, 8, 1) + Bytes({3, 2, 1, 0, 1, 0, 0, 1})), TKivReaderICO());
  // The data is one palette colour, a run of one pixel and the end marker, so the second and third
  // pixels are never drawn.
  EXPECT_THAT(std::vector(runs.Pixels().begin(), runs.Pixels().end()),
              ElementsAre(ColorFromBytes(1, 2, 3), colTransparent, colTransparent));
}

TEST(ICOReader, RefusesDamageAndBombs) {
  // The cuts fall just inside each limit: 21 bytes is one short of the directory, 60 is two short
  // of the 62 that the entry claims, and two entries would need 38. Offset 6 points into the
  // directory itself. The last two headers promise huge pictures with next to no data behind them,
  // and must end in a read error.
  const std::pair<std::string, std::string> cases[] = {
      {IconOf(BitmapHeader(1, 2, 32), 2), "KivImageException: Not a valid icon file"},
      {IconOf(BitmapHeader(1, 2, 32)).substr(0, 21),
       "KivImageException: The icon directory of 1 entries is cut short"},
      {IconOf(BitmapHeader(1, 2, 32)).substr(0, 60),
       "KivImageException: The data of icon entry 0 lies beyond the end of the file"},
      {LE(2, {0, 1, 1, 0, 0, 1, 32}) + LE(4, {40, 6}) + BitmapHeader(1, 2, 32),
       "KivImageException: The data of icon entry 0 overlaps the directory"},
      {LE(2, {0, 1, 2, 0, 0, 1, 32}) + LE(4, {40, 38}),
       "KivImageException: The icon directory of 2 entries is cut short"},
      {IconOf("short"), "KivImageException: Icon bitmap entry too short"},
      {IconOf(BitmapHeader(1, INT32_MIN, 32)), "KivImageException: Invalid icon bitmap dimensions"},
      {IconOf(BitmapHeader(65535, 2 * 65535, 32)), "EReadError"},
      {IconOf(BitmapHeader(16384, 2 * 16384, 8, 1) + Bytes({0, 0, 0, 0, 0, 1})), "EReadError"}};
  for (const auto& [file, error] : cases) EXPECT_THAT(Refusal(file, TKivReaderICO()), StartsWith(error));
}

TEST(ICOReader, RefusesAnEntryBeyondWhatTheReadMayHoldBeforeDecodingIt) {
  TKivImageList list;
  AddFrame(list, SamplePicture(8, 8));
  AddFrame(list, SamplePicture(8, 4));
  for (const TIconWriteFormat format : {iwfBMP, iwfPNG}) {
    TKivWriterICO writer;
    writer.WriteFormat = format;
    const std::string file = WriteFrames(list, std::move(writer));
    TKivReaderICO reader;
    // The frames hold 64 and 32 pixels, so a limit of 95 leaves 31 after the first. Bitmap and PNG
    // entries must count alike.
    reader.MaxPixels = 64 + 31;
    TKivImageList read;
    TStringStream stream(file);
    // What the first frame leaves of the limit is what the second may take.
    EXPECT_EQ(ErrorOf([&] { read.LoadFromStream(stream, reader); }),
              "KivImageException: Reading 32 pixels, more than the 31 that one read may hold");
    // The frame read before the refusal stays in the list.
    EXPECT_EQ(read.GetCount(), 1);
    reader.MaxPixels = 63;
    EXPECT_THAT(Refusal(file, std::move(reader)), HasSubstr("Reading 64 pixels, more than the 63"));
  }
}

TEST(ICOWriter, WritesBitmapsAndPNGsThatOthersRead) {
  TKivImageList list;
  AddFrame(list, SamplePicture(16, 16, true));
  AddFrame(list, SamplePicture(255, 256, true));
  list.GetImage(0).SetColor(1, 1, colTransparent);
  const std::string file = WriteFrames(list, TKivWriterICO());
  // The first picture is a bitmap: 16 rows of 64 colour bytes and 4 mask bytes after the 40-byte
  // header. The larger one follows as a PNG, at byte 1166.
  EXPECT_EQ(file.find("\x89PNG"), 6 + 2 * 16 + 40 + 16 * (64 + 4));
  const TTempFolder folder;
  const std::string path = folder.Write("a.ico", file);
  const TKivImageList read = ReadFrames(file, TKivReaderICO());
  for (int i = 0; i < 2; ++i) {
    const std::string png =
        OutputOf({"icotool", "--extract", Format("--index=%d", i + 1), "--output=-", path});
    EXPECT_EQ(Distance(MagickRead(png, "png"), list.GetImage(i)), 0);
    EXPECT_EQ(Distance(read.GetImage(i), list.GetImage(i)), 0);
  }
  EXPECT_EQ(ErrorOf([] { WriteImage(TKivMemoryImage(257, 1), TKivWriterICO()); }),
            "KivImageException: An icon image is 1 to 256 pixels wide and high, not 257x1");
}

TEST(ICOWriter, CursorsCarryTheirHotSpot) {
  const TTempFolder folder;
  const std::string path = folder.PathOf("a.cur");
  TKivMemoryImage cursor = SamplePicture(32, 32, true);
  // The hot spot travels as text extras of the image, and the extension .cur selects the cursor
  // format.
  cursor.SetExtra("HotSpotX", "5");
  cursor.SetExtra("HotSpotY", "7");
  cursor.SaveToFile(path);
  EXPECT_THAT(OutputOf({"icotool", "--list", path}), HasSubstr("--hotspot-x=5 --hotspot-y=7"));
  TKivMemoryImage read;
  read.LoadFromFile(path);
  EXPECT_EQ(read.GetExtra("HotSpotX") + read.GetExtra("HotSpotY"), "57");
}

}  // namespace
}  // namespace kiv::test
