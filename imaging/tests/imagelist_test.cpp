/*
 * Checks what the image formats share: composing frames, lists that load and save, size limits,
 * 8-bit input to writers, and small helpers for Exif, JPEG, PSD and QOI. Most expectations are
 * exact strings, bytes or sizes worked out by hand. The writer tests compare two encodings of the
 * same picture instead, and the last test feeds damaged files to the readers and looks only at the
 * kind of error.
 */
#include <kiv/imaging/jpegshared.h>
#include <kiv/imaging/kivimgexif.h>
#include <kiv/imaging/pngshared.h>
#include <kiv/imaging/psdshared.h>
#include <kiv/imaging/qoishared.h>

#include <climits>

#include "helpers.h"

namespace kiv::test {
namespace {

TEST(Compositor, ClipsBlendsAndDisposes) {
  constexpr TKivColor Red = ColorFromBytes(255, 0, 0);
  TKivFrameCompositor compositor(5, 1, colWhite);
  // The frame serves as source and as destination of Add, so the compositor must finish reading it
  // before it overwrites it. Afterwards it has the size of the canvas, 5 by 1, and one letter
  // stands for each column.
  const auto add = [&](int width, TKivColor color, const TKivFrameInfo& info) {
    TKivMemoryImage frame = Filled(width, 3, color);
    compositor.Add(frame, info, &frame);
    std::string picture;
    for (const TKivColor c : frame.Pixels())
      picture += c == Red ? 'r' : c == colBlack ? 'b' : c == colWhite ? 'w' : '.';
    return picture;
  };
  // Each line depends on the disposal of the one before. Red covers columns 0 to 2 after clipping;
  // black from column 2 is then taken back by fdPrevious. The transparent pixel replaces column 1,
  // and its disposal fills that column with the white background, hence the w in the next line.
  EXPECT_EQ(add(4, Red, {.Left = -1, .Top = -1}), "rrrww");
  EXPECT_EQ(add(9, colBlack, {.Left = 2, .Disposal = fdPrevious}), "rrbbb");
  EXPECT_EQ(add(1, colTransparent, {.Left = 1, .Disposal = fdBackground}), "r.rww");
  EXPECT_EQ(add(5, colTransparent, {.Blend = fbAlphaOver}), "rwrww");
  // Left plus the width would overflow an int here, so clipping must not form that sum in 32 bits.
  // Nothing is drawn.
  EXPECT_EQ(add(5, colBlack, {.Left = INT_MAX, .Top = INT_MIN, .Disposal = fdPrevious}), "rwrww");

  // A frame of 8 bits a channel is drawn as its wide copy, and the canvas comes in 16.
  TKivMemoryImage narrow(2, 1, pfRGB8);
  narrow.Fill(colBlack);
  compositor.Add(narrow, {.Left = 3}, &narrow);
  ASSERT_EQ(narrow.PixelFormat(), pfColor16);
  EXPECT_EQ(narrow.Row(0)[4], colBlack);
}

TEST(ImageList, AFailedSaveLeavesTheFileAlone) {
  const TTempFolder folder;
  const std::string path = folder.Write("kept.png", "precious");
  TKivImageList list;
  EXPECT_EQ(ErrorOf([&] { list.SaveToFile(path); }), "KivImageException: No frames to write");
  TKivMemoryImage borrowed = SamplePicture(4, 4);
  list.Add(borrowed);
  list.Add(borrowed);
  // A PNG file takes one frame, so the two in the list are refused, and the old content must
  // survive that as well.
  EXPECT_THROW(list.SaveToFile(path), KivImageException);
  EXPECT_EQ(ReadFile(path), "precious");

  // The text in the file is no image, which gives false and not an exception. The list must keep
  // its two frames, since Delete(0) has to leave exactly the one that a PNG can take.
  EXPECT_FALSE(list.LoadFromFile(path));
  EXPECT_FALSE(list.SaveToFile(folder.PathOf("a.unknown")));
  EXPECT_EQ(ErrorOf([&] { list.Delete(2); }), "KivImageException: Frame index 2 out of range");
  list.Delete(0);
  ASSERT_TRUE(list.SaveToFile(path) && list.LoadFromFile(path));
  EXPECT_EQ(list.FramesInfo, (TKivFramesInfo{4, 4, 1}));
  EXPECT_EQ(Distance(list.GetImage(0), borrowed), 0);
}

TEST(Writers, RefuseASizeBeforeAnyPixelIsRead) {
  const auto errorOf = [](const TKivCustomImageWriter& writer, TKivImageSize size) {
    return ErrorOf([&] { writer.CheckImageSize(size); });
  };
  // The width alone breaks the limit: 8388648 times 31 is fewer pixels than 16384 times 16384, so
  // a check of the product would let it pass.
  EXPECT_EQ(errorOf(TKivWriterWebP(), {8388648, 31}),
            "EWebPError: A WebP image is 1 to 16384 pixels wide and high");
  EXPECT_EQ(errorOf(TKivWriterGIF(), {1, 65536}),
            "KivImageException: Image 0 is 1 by 65536, larger than a GIF holds");
  EXPECT_EQ(errorOf(TKivWriterICO(), {257, 16}),
            "KivImageException: An icon image is 1 to 256 pixels wide and high, not 257x16");
  // The largest square is accepted, and 0 by 0 passes this check too.
  for (const TKivImageSize size : {TKivImageSize{16384, 16384}, TKivImageSize{0, 0}}) {
    EXPECT_EQ(errorOf(TKivWriterWebP(), size), "");
  }
  EXPECT_EQ(errorOf(TKivWriterGIF(), {65535, 65535}), "");
  EXPECT_EQ(errorOf(TKivWriterICO(), {256, 256}), "");
}

// More colours than a GIF frame can keep as indexes.
TKivMemoryImage Noise(int width, int height) {
  TKivMemoryImage image(width, height);
  for (uint32_t i = 0; TKivColor & color : image.Pixels()) {
    // Multiplying by an odd number maps different counters to different values modulo 2^24, so the
    // 67600 pixels of a 260 by 260 picture all differ in colour. Every third one is fully
    // transparent.
    const uint32_t rgb = ++i * 0x9E3779B1u;
    color = ColorFromBytes(rgb >> 16, rgb >> 8, rgb, i % 3 == 0 ? 0 : 255);
  }
  return image;
}

TEST(Writers, WriteEightBitImagesAsTheirWideCopies) {
  const auto heif = [](bool lossless) {
    auto writer = std::make_unique<TKivWriterHEIF>();
    writer->Lossless = lossless;
    return writer;
  };
  std::vector<std::unique_ptr<TKivCustomImageWriter>> writers;
  writers.push_back(std::make_unique<TKivWriterGIF>());
  writers.push_back(std::make_unique<TKivWriterICO>());
  writers.push_back(std::make_unique<TKivWriterWebP>());
  writers.push_back(heif(false));
  writers.push_back(heif(true));
  for (const bool translucent : {false, true}) {
    for (const TKivPixelFormat format : {pfRGBA8, pfRGB8}) {
      const TKivMemoryImage narrow = Narrowed(SamplePicture(33, 17, translucent), format);
      // The same writer objects serve all four pictures, so nothing of one picture may leak into
      // the next file.
      for (const auto& writer : writers) {
        ASSERT_TRUE(writer->TakesNarrowImages());
        TStringStream fromNarrow;
        TStringStream fromWide;
        writer->ImageWrite(fromNarrow, narrow);
        writer->ImageWrite(fromWide, narrow.Widened());
        EXPECT_EQ(fromNarrow.Text(), fromWide.Text()) << translucent << format << typeid(*writer).name();
      }
    }
  }

  // GIF frames that come one by one are kept as indexes, then as deflated colours once there are too many.
  TKivImageList narrow;
  TKivImageList wide;
  // The noisy frame stands in the middle, so that a frame of few colours comes both before and
  // after the change of storage.
  for (const TKivMemoryImage& frame :
       {SamplePicture(40, 30, true), Noise(260, 260), PictureWithColors(9, 9, 20)}) {
    AddFrame(narrow, Narrowed(frame, pfRGBA8));
    AddFrame(wide, Narrowed(frame, pfRGBA8).Widened());
  }
  narrow.FramesInfo = wide.FramesInfo = {260, 260, 3};
  EXPECT_EQ(WriteFrames(narrow, TKivWriterGIF()), WriteFrames(wide, TKivWriterGIF()));
}

TEST(Exif, FindsTheOrientationOnlyWhereItIsWhole) {
  const std::string wrongType = LE(2, {274, 4, 1, 0, 3, 0});
  const std::string entry = LE(2, {274, 3, 1, 0, 6, 0});
  // Tag 274 counts only with type 3, so the entry of type 4 is passed over. A count of 900 does no
  // harm while the wanted entry is whole, but a count of 1 hides the second entry. An entry of 11
  // bytes instead of 12, an offset beyond the data and the value 9, outside 1 to 8, all give 0.
  const std::pair<std::string, int> cases[] = {
      {"MM" + Bytes({0, 42, 0, 0, 0, 8, 0, 1, 1, 18, 0, 3, 0, 0, 0, 1, 0, 5, 0, 0}), 5},
      {"II" + LE(2, {42, 8, 0, 900}) + wrongType + entry, 6},
      {"II" + LE(2, {42, 8, 0, 1}) + wrongType + entry, 0},
      {"II" + LE(2, {42, 8, 0, 1}) + entry.substr(0, 11), 0},
      {"II" + LE(2, {42, -1, -1, 1}) + entry, 0},
      {std::string(AsText(ExifWithOrientation(9))), 0},
      {"", 0}};
  for (const auto& [blob, orientation] : cases) EXPECT_EQ(ExifOrientation(ToBytes(blob)), orientation);
}

TEST(SharedHelpers, FormatJPEGErrorsWithoutTrustingThePattern) {
  const char* const table[] = {"none", "Bad %s, 100%s", "Marker 0x%02x, length %u", "Count %n of %q"};
  const auto message = [&](int code) {
    return ErrorOf([&] { RaiseJPEGError({code, table, "file", {10, 7}}); });
  };
  // Only the first %s takes the text; the second stays as written. Unknown conversions such as %n
  // are copied, and a code beyond the table gives an empty text.
  EXPECT_EQ(message(1), "KivImageException: JPEG error 1: Bad file, 100%s");
  EXPECT_EQ(message(2), "KivImageException: JPEG error 2: Marker 0x0a, length 7");
  EXPECT_EQ(message(3), "KivImageException: JPEG error 3: Count %n of %q");
  EXPECT_EQ(message(42), "KivImageException: JPEG error 42: ");

  // The index is 255 * (3 + 5 + 7 + 11) = 6630, which is 38 modulo 64. 257 would pass for 1 if it
  // were cut to a byte, and the length of 5 takes in the zero that ends the XMP header.
  static_assert(QoiPixelIndex({255, 255, 255, 255}) == 38 && ChunkTypes[cteXIf] == "eXIf");
  static_assert(PSDResolutionUnitToResolutionUnit(257) == ruNone && JPEGXMPHeader.ends_with({"1.0/", 5}));
}

// Run under the sanitizers, this is a short and repeatable round of fuzzing.
TEST(Readers, RaiseOnlyTheirOwnErrorsForDamagedFiles) {
  const TKivMemoryImage picture = SamplePicture(24, 18, true);
  TKivImageList frames;
  AddFrame(frames, picture);
  AddFrame(frames, PictureWithColors(8, 8, 5));
  for (const std::string& file : {WriteFrames(frames, TKivWriterWebP()), MagickWrite(picture, "webp"),
                                  WriteFrames(frames, TKivWriterICO()), WriteImage(picture, TKivWriterHDR()),
                                  MagickWrite(picture, "dds")}) {
    const auto read = [](std::string_view damaged) {
      TViewStream stream(damaged);
      const std::string error = ErrorOf([&] { TKivImageList().LoadFromStream(stream); });
      // An empty error means that the damage went unnoticed, which is allowed.
      EXPECT_THAT(error.substr(0, error.find(':')),
                  testing::AnyOf("", "KivImageException", "EWebPError", "EReadError"));
      return error;
    };
    // The whole file must read first, or the damage below would test nothing.
    ASSERT_EQ(read(file), "");
    // Each of the first 100 bytes is visited, then the steps grow with the position, which keeps
    // long files affordable.
    for (size_t i = 0; i < file.size(); i += 1 + i / 100) {
      std::string damaged = file;
      // The shift binds tighter than the exclusive or, so one bit of 0 to 6 flips: byte 9 has its
      // bit 2 changed.
      damaged[i] = static_cast<char>(damaged[i] ^ 1 << i % 7);
      read(damaged);
      read(file.substr(0, i));
    }
  }
}

}  // namespace
}  // namespace kiv::test
