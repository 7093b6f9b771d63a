#include <kiv/imaging/kivimgexif.h>

#include "heif/boxes.h"
#include "helpers.h"

// x265 3.5 loses a block for each image that it encodes, whoever calls it.
extern "C" const char* __lsan_default_suppressions() { return "leak:x265_malloc"; }

namespace kiv::test {
namespace {

TKivMemoryImage HeifConvert(const std::string& path) {
  OutputOf({"heif-convert", path, path + ".png"});
  return MagickRead(ReadFile(path + ".png"), "png");
}

TEST(HEIF, ReadsWhatHeifEncWrites) {
  const TTempFolder folder;
  const std::string shallow = folder.Write("8.png", MagickWrite(SamplePicture(64, 64, true), "png32"));
  const std::string deep = folder.Write("16.png", MagickWrite(SamplePicture(64, 64), "png48"));
  for (TCommand command : {TCommand{shallow}, {"--avif", shallow}, {"-b", "10", deep}}) {
    const std::string path = folder.PathOf(command[0] == "--avif" ? "a.avif" : "a.heic");
    command.insert(command.begin(), {"heif-enc", "-o", path});
    OutputOf(command);
    TKivMemoryImage image;
    image.LoadFromFile(path);
    EXPECT_LE(Distance(image, HeifConvert(path)), 1) << testing::PrintToString(command);

    // Samples of 8 bits come as they are where the reader may give them so.
    TKivReaderHEIF narrowing;
    narrowing.NarrowImages = true;
    const TKivMemoryImage narrow = ReadImage(ReadFile(path), std::move(narrowing));
    EXPECT_EQ(narrow.PixelFormat(), command[3] == "-b" ? pfColor16 : pfRGBA8);
    EXPECT_EQ(Distance(narrow, image), 0);
  }

  // Premultiplied samples are divided by alpha, which changes them, in either format; in bytes, to what the
  // 16-bit result narrows to.
  const std::string path = folder.PathOf("p.heic");
  OutputOf({"heif-enc", "-o", path, "--premultiplied-alpha", shallow});
  TKivReaderHEIF narrowing;
  narrowing.NarrowImages = true;
  const TKivMemoryImage narrow = ReadImage(ReadFile(path), std::move(narrowing));
  const TKivMemoryImage wide = ReadImage(ReadFile(path), TKivReaderHEIF());
  EXPECT_EQ(narrow.PixelFormat(), pfRGBA8);
  EXPECT_EQ(ToPAM(narrow.Widened()), ToPAM(Narrowed(wide, pfRGBA8).Widened()));
  EXPECT_GT(Distance(wide, ReadImage(ReadFile(shallow), TKivReaderPNG())), 1);
}

TEST(HEIF, WritesPixelsAndMetadataThatOthersRead) {
  const TTempFolder folder;
  TKivMemoryImage picture = SamplePicture(64, 64, true);
  picture.SetMetadata("exif", ExifWithOrientation(6));
  picture.SetMetadata("xmp", ToBytes("<x/>"));
  for (const THEIFCompression compression : {hcHEVC, hcAV1}) {
    TKivWriterHEIF writer;
    writer.Compression = compression;
    writer.Lossless = true;
    picture.SetMetadata("icc", {});
    EXPECT_LE(Distance(HeifConvert(folder.Write("a.heif", WriteImage(picture, std::move(writer)))), picture),
              3);

    picture.SetMetadata("icc", {1, 2, 3, 4});
    const std::string file = WriteImage(picture, std::move(writer));
    for (const bool applyTransformations : {true, false}) {
      TKivReaderHEIF reader;
      reader.ApplyTransformations = applyTransformations;
      EXPECT_EQ(ReadImage(file, std::move(reader)).Metadata(), picture.Metadata());
    }
  }
}

// The corners red, green, blue and yellow, and the colours between them blended.
TKivMemoryImage Blend(int width, int height, int alpha) {
  TKivMemoryImage image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int u = 255 * x / (width - 1);
      const int v = 255 * y / (height - 1);
      image.SetColor(
          x, y, ColorFromBytes((255 - u) * (255 - v) / 255 + u * v / 255, u, v * (255 - u) / 255, alpha));
    }
  }
  return image;
}

// Lossy images go to the encoder as YCbCr of our own making, which others must read back as the colours they
// were: flat ones closely, blended ones with their chroma in place.
TEST(HEIF, WritesLossyColoursThatOthersReadAsTheyWere) {
  const TTempFolder folder;
  struct TCase {
    TKivMemoryImage Picture;
    int Distance;
  };
  std::vector<TCase> cases{{Blend(99, 67, 255), 10}, {Blend(97, 61, 100), 10}};
  for (const TKivColor color :
       {ColorFromBytes(255, 0, 0), ColorFromBytes(0, 255, 0), ColorFromBytes(0, 0, 255),
        ColorFromBytes(250, 240, 10), ColorFromBytes(10, 200, 90, 128)}) {
    cases.push_back({Filled(33, 17, color), 2});
  }
  for (const auto& [picture, distance] : cases) {
    for (const THEIFCompression compression : {hcHEVC, hcAV1}) {
      TKivWriterHEIF writer;
      writer.Compression = compression;
      const TKivMemoryImage read =
          HeifConvert(folder.Write("a.heif", WriteImage(picture, std::move(writer))));
      const TKivColor corner = picture.Pixels().back();
      EXPECT_LE(Distance(read, picture), distance) << HEIFCompressionNames[compression] << " " << corner.Red
                                                   << " " << corner.Green << " " << corner.Blue;
    }
  }
}

// heif-enc stores the pixels as the JPEG has them, and the turn in EXIF alone.
TEST(HEIF, KeepsATurnThatOnlyExifHolds) {
  const TTempFolder folder;
  const TKivMemoryImage picture = SamplePicture(64, 32);
  std::string jpeg = MagickWrite(picture, "jpg");
  const std::string exif = "Exif"s + std::string(2, 0) + std::string(AsText(ExifWithOrientation(6)));
  jpeg.insert(2, "\xFF\xE1" + std::string{0, static_cast<char>(exif.size() + 2)} + exif);
  OutputOf({"heif-enc", "-o", folder.PathOf("a.heic"), folder.Write("a.jpg", jpeg)});

  const TKivMemoryImage heif = ReadImage(ReadFile(folder.PathOf("a.heic")), TKivReaderHEIF());
  EXPECT_EQ(heif.Size(), picture.Size());
  EXPECT_EQ(ExifOrientation(heif.GetMetadata("exif")), 6);

  OutputOf({ProgramPath("image_convert"), folder.PathOf("a.heic"), folder.PathOf("a.webp")});
  const std::string webp = ReadFile(folder.PathOf("a.webp"));
  TKivReaderWebP asStored;
  asStored.ApplyOrientation = false;
  EXPECT_EQ(ExifOrientation(ReadImage(webp, std::move(asStored)).GetMetadata("exif")), 6);
  EXPECT_EQ(ReadImage(webp, TKivReaderWebP()).Size(), (TKivImageSize{32, 64}));
}

std::string Box(std::string_view type, const std::string& content) {
  return BE(4, {8 + std::ssize(content)}) + std::string(type) + content;
}

TEST(HEIF, SaysUprightOnlyForItemsThatTheFileTurns) {
  // Properties 1 to 3; item 1 has the first two, item 2 the third, item 3 the last two.
  const std::string properties = Box("ipco", Box("ispe", std::string(12, 0)) + Box("irot", Bytes({0})) +
                                                 Box("imir", Bytes({0})) + Box("irot", Bytes({1})));
  struct TCase {
    int Version;
    int Flags;
    std::string Entries;
  };
  for (const auto& [version, flags, entries] :
       {TCase{0, 0,
              BE(2, {1}) + Bytes({2, 1, 0x82}) + BE(2, {2}) + Bytes({1, 3}) + BE(2, {3}) + Bytes({1, 4})},
        TCase{1, 1,
              BE(4, {1}) + Bytes({2}) + BE(2, {1, 0x8002}) + BE(4, {2}) + Bytes({1}) + BE(2, {3}) +
                  BE(4, {3}) + Bytes({1}) + BE(2, {4})}}) {
    const std::string ipma = Box("ipma", Bytes({version}) + BE(3, {flags}) + BE(4, {3}) + entries);
    const std::string file =
        Box("ftyp", "heic") + Box("meta", std::string(4, 0) + Box("iprp", properties + ipma));
    std::vector<bool> turned;
    for (const uint32_t item : {1, 2, 3, 4}) turned.push_back(heif::TurnsItem(AsBytes(file), item));
    EXPECT_THAT(turned, ElementsAre(false, true, true, false)) << version;
    EXPECT_FALSE(heif::TurnsItem(AsBytes(file.substr(0, file.size() - 3)), 3));
  }
}

TEST(HEIF, HoldsSeveralImages) {
  TKivImageList list;
  AddFrame(list, Filled(64, 64, colWhite));
  AddFrame(list, Filled(96, 64, colBlack));
  const TKivImageList read = ReadFrames(WriteFrames(list, TKivWriterHEIF()), TKivReaderHEIF());
  EXPECT_EQ(read.FramesInfo, (TKivFramesInfo{64, 64, 2}));
  EXPECT_EQ(read.GetFrame(0).Info, (TKivFrameInfo{.Kind = fkImage, .Name = "primary"}));
  EXPECT_EQ(read.GetFrame(1).Info, TKivFrameInfo{.Kind = fkImage});
  EXPECT_LE(Distance(read.GetImage(1), list.GetImage(1)), 1);
}

// Which of the two happens depends on the version of libheif.
TEST(HEIF, WritesASmallAV1ImageAtItsSizeOrNotAtAll) {
  TStringStream stream;
  const std::string error = ErrorOf([&] { TKivWriterAVIF().ImageWrite(stream, SamplePicture(12, 12)); });
  if (error.empty()) {
    EXPECT_EQ(ReadImage(stream.Text(), TKivReaderHEIF()).Size(), (TKivImageSize{12, 12}));
  } else {
    EXPECT_THAT(error, HasSubstr("writes an AV1 image of 12x12 pixels that decodes as"));
    EXPECT_EQ(stream.Size(), 0);
  }
}

TEST(HEIF, ReportsTheLibrarysErrorsAndTheStreams) {
  const TKivMemoryImage picture = SamplePicture(64, 64);
  EXPECT_THAT(Refusal(WriteImage(picture, TKivWriterAVIF()).substr(0, 100), TKivReaderHEIF()),
              StartsWith("EHEIFError"));
  TViewStream readOnly("");
  EXPECT_EQ(ErrorOf([&] { TKivWriterAVIF().ImageWrite(readOnly, picture); }),
            "EHEIFError: Cannot write the HEIF data to the stream");
}

// A picture this small is stored as a grid of one tile of 64 by 64 pixels, whose data in "idat" gives the
// grid's size. Its "ispe" still says 16 by 12.
std::string GridOfSize(uint16_t width, uint16_t height) {
  std::string file = WriteImage(SamplePicture(16, 12), TKivWriterHEIF());
  const size_t size =
      file.find("idat") + 8;  // After the version, the flags and the numbers of rows and columns.
  EXPECT_EQ(file.substr(size, 4), std::string("\x00\x10\x00\x0c", 4));
  file.replace(size, 4, {char(width >> 8), char(width), char(height >> 8), char(height)});
  return file;
}

uint32_t GetBE(const std::string& file, size_t at) {
  return LoadBE<uint32_t>(reinterpret_cast<const uint8_t*>(&file[at]));
}

// Adds `delta` to the 32-bit number at `at`.
void Grow(std::string& file, size_t at, uint32_t delta) {
  file.replace(at, 4, BE(4, {GetBE(file, at) + delta}));
}

// The same grid with rows by columns cells that all name the one tile. The references to it end the "iref"
// box, the last of "meta", so they grow that box, "meta" and the offset of the tile in "mdat".
std::string GridOfTiles(int rows, int columns, uint16_t width, uint16_t height) {
  std::string file = GridOfSize(width, height);
  const size_t grid = file.find("idat") + 6;
  file[grid] = char(rows - 1);
  file[grid + 1] = char(columns - 1);
  const size_t dimg = file.find("dimg");
  const int cells = rows * columns;
  const auto extra = static_cast<uint32_t>(2 * (cells - 1));
  std::string references;
  for (int cell = 1; cell < cells; ++cell) references += BE(2, {1});
  file.insert(dimg - 4 + GetBE(file, dimg - 4), references);
  file.replace(dimg + 6, 2, BE(2, {cells}));
  for (const char* box : {"dimg", "iref", "meta"}) Grow(file, file.find(box) - 4, extra);
  Grow(file, file.find("iloc") + 18, extra);  // Version 1 with 4-byte fields: the tile's base.
  return file;
}

// The same grid with sides of 32 bits: its data grows by 4 bytes, and with it the boxes around it and the
// offset of the tile in "mdat".
std::string GridOfWideSize(int rows, int columns, uint32_t width, uint32_t height) {
  std::string file = GridOfTiles(rows, columns, 16, 12);
  const size_t idat = file.find("idat");
  file.replace(idat + 4, 8, Bytes({0, 1, rows - 1, columns - 1}) + BE(4, {width, height}));
  for (const char* box : {"idat", "meta"}) Grow(file, file.find(box) - 4, 4);
  const size_t iloc = file.find("iloc");
  Grow(file, iloc + 18, 4);
  file.replace(iloc - 4 + GetBE(file, iloc - 4) - 4, 4,
               BE(4, {12}));  // The grid's data, its only extent last.
  return file;
}

TEST(HEIF, CountsTheGridAndLibheifsOwnPicturesBeforeDecoding) {
  const auto limited = [](int64_t maxPixels, bool narrow = false) {
    auto reader = std::make_unique<TKivReaderHEIF>();
    reader->MaxPixels = maxPixels;
    reader->NarrowImages = narrow;
    return reader;
  };
  // Each row: the grid, the pixels that reading it holds, in eighths of RGB samples beside the largest of
  // the image, those samples again, and the tiles that are decoded at once, each in the decoder's planes and
  // RGB ones: 4096 pixels a tile.
  struct TCase {
    std::string File;
    bool Narrow;
    int64_t Held;
  };
  for (const auto& [file, narrow, held] :
       std::vector<TCase>{{GridOfSize(64, 64), false, 4096 * 3 / 8 + 4096},           // The image.
                          {GridOfSize(64, 64), true, (4096 * 3 + 2 * 4096 * 3) / 8},  // The tile.
                          {GridOfTiles(2, 2, 128, 128), true, (16384 * 3 + 4 * 2 * 4096 * 3) / 8},
                          // Four cells at a time, each decoded on its own although all name one tile.
                          {GridOfTiles(1, 8, 512, 1), false, (512 * 3 + 4 * 2 * 4096 * 3) / 8},
                          // Sides of 32 bits are the grid's size too.
                          {GridOfWideSize(1, 1, 64, 64), false, 4096 * 3 / 8 + 4096}}) {
    EXPECT_THAT(Refusal(file, std::move(*limited(held - 1, narrow))),
                HasSubstr(Format("Reading %d pixels, more than the %d", held, held - 1)));
    EXPECT_FALSE(ReadImage(file, std::move(*limited(held, narrow))).IsEmpty());
  }
  EXPECT_EQ(ReadImage(GridOfSize(64, 32), std::move(*limited(4096, true))).PixelFormat(), pfRGB8);

  // An index of a size that the format does not have is read as libheif reads it: as none.
  std::string oddIndex = GridOfWideSize(1, 1, 64, 64);
  oddIndex[oddIndex.find("iloc") + 9] |= 1;
  EXPECT_THAT(Refusal(oddIndex, std::move(*limited(5631))), HasSubstr("Reading 5632 pixels"));
}

// libheif would leave what the tiles do not cover as it allocated it, however large the grid says it is.
TEST(HEIF, RefusesAGridThatItsTilesDoNotCover) {
  for (const auto& [file, message] : std::vector<std::pair<std::string, std::string>>{
           {GridOfSize(65, 64), "grid of 65x64 pixels is not covered by its tiles, which reach 64x64"},
           {GridOfTiles(2, 2, 128, 129),
            "grid of 128x129 pixels is not covered by its tiles, which reach 128x128"},
           {GridOfSize(28019, 26161), "grid of 28019x26161 pixels is not covered"},
           {GridOfSize(16385, 1), "grid of 16385x1 pixels is not covered"},
           {GridOfWideSize(1, 1, 1u << 30, 1u << 30), "grid of 1073741824x1073741824 pixels is not covered"},
           {GridOfWideSize(1, 1, 0xFFFFFFFFu, 1), "grid of 4294967295x1 pixels is not covered"}}) {
    EXPECT_THAT(Refusal(file, TKivReaderHEIF()), HasSubstr(message));
  }
  // A grid that names itself as its tile is nested without end.
  std::string named = GridOfSize(64, 64);
  const size_t dimg = named.find("dimg");
  named[dimg - 4 + GetBE(named, dimg - 4) - 1] = 2;
  EXPECT_THAT(Refusal(named, TKivReaderHEIF()), HasSubstr("HEIF grids are nested more than 4 deep"));

  // A grid whose size lies within its tiles is cut to that size; libheif's own limit lets any side through
  // that the image model allows.
  EXPECT_EQ(ReadImage(GridOfTiles(2, 2, 65, 127), TKivReaderHEIF()).Size(), (TKivImageSize{65, 127}));
  EXPECT_EQ(ReadImage(GridOfTiles(1, 256, 16384, 1), TKivReaderHEIF()).Size(), (TKivImageSize{16384, 1}));
}

TEST(HEIF, RegistersNothingWithoutTheLibrary) {
  const TTempFolder folder;
  for (const char* name : {"lib/libheif.so.1", "lib/libheif.so"}) folder.Write(name, "not a library");
  for (const char* name : {"in.png", "in.heic", "in.avif"})
    SamplePicture(64, 64).SaveToFile(folder.PathOf(name));
  const auto convert = [&](const char* from, const char* to) {
    return RunProgram({"env", "LD_LIBRARY_PATH=" + folder.PathOf("lib"), ProgramPath("image_convert"),
                       folder.PathOf(from), folder.PathOf(to)})
        .Errors;
  };
  EXPECT_EQ(convert("in.png", "out.webp"), "");
  for (const char* name : {"in.heic", "in.avif"}) {
    EXPECT_THAT(convert(name, "out.gif"), StartsWith("No reader found"));
    EXPECT_THAT(convert("in.png", name), StartsWith("No writer found"));
  }
}

}  // namespace
}  // namespace kiv::test
