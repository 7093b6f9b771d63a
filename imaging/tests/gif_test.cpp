#include <cstdlib>
#include <random>

#include "gif/colortable.h"
#include "gif/frames.h"
#include "helpers.h"

namespace kiv::test {
namespace {

// Walks the codes of a still without a control block as a decoder would, and tells whether they end in a
// whole end code. Most decoders stop at the last pixel, and never find out.
bool EndsInWholeEndCode(const std::string& file) {
  TViewStream stream(file);
  stream.SetPosition(13 + (6 << (file[10] & 7)) + 10);
  const int minSize = stream.ReadBytes(1)[0];
  TBytes data;
  while (const size_t size = stream.ReadBytes(1)[0]) Append(data, stream.ReadBytes(size));

  const int clear = 1 << minSize;
  int width = minSize + 1;
  int next = 0;
  for (size_t position = 0; position + width <= 8 * data.size();) {
    int code = 0;
    for (int bit = 0; bit < width; ++bit, ++position) code |= (data[position / 8] >> position % 8 & 1) << bit;
    if (code == clear + 1) return (position + 7) / 8 == data.size();
    next = code == clear ? clear + 1 : next + 1;
    width = std::clamp<int>(std::bit_width(static_cast<unsigned>(next)), minSize + 1, 12);
  }
  return false;
}

TEST(GIFWriter, WidensTheEndCodeWhenADecoderDoes) {
  for (int width = 1; width < 300; ++width) {
    for (const int colors : {1, 5}) {
      EXPECT_TRUE(EndsInWholeEndCode(WriteImage(PictureWithColors(width, 1, colors), TKivWriterGIF())))
          << width;
    }
  }
}

TEST(GIFWriter, KeepsUpTo256ColoursAcrossTableResets) {
  for (const int colors : {1, 2, 5, 129, 256}) {
    const TKivMemoryImage picture = PictureWithColors(301, 200, colors);
    const std::string file = WriteImage(picture, TKivWriterGIF());
    EXPECT_EQ(Distance(MagickRead(file, "gif"), picture), 0) << colors;
    EXPECT_TRUE(EndsInWholeEndCode(file));
    EXPECT_THAT(OutputOf({"giftext"}, file), HasSubstr("terminated normally"));
  }
}

TEST(GIFWriter, QuantisesMoreColoursBesideATransparentOne) {
  TKivMemoryImage picture = SamplePicture(64, 64);
  picture.Row(0)[0].Alpha = 32766;
  picture.Row(0)[1].Alpha = 32767;
  const TKivMemoryImage read = PillowFrames(WriteImage(picture, TKivWriterGIF())).at(0);
  picture.Row(0)[0] = colTransparent;
  picture.Row(0)[1].Alpha = AlphaOpaque;
  EXPECT_LE(Distance(read, picture), 24);
}

TEST(GIFWriter, FindsTheFirstOfTheNearestColours) {
  TGIFColorTable table;
  for (uint32_t i = 0; i < 200; ++i)
    table.Add(i * 0x9E3779B1 >> 8 & 0xE0E0E0, 256);  // A grid, for many ties.
  for (uint32_t i = 0; i < 2000; ++i) {
    const uint32_t color = i * 0x85EBCA6B >> 8 & 0xF0F0F0;
    const auto distance = [&](int index) {
      int sum = 0;
      for (const int shift : {0, 8, 16}) {
        const int difference =
            static_cast<int>((color >> shift & 255) - (table.GetColor(index) >> shift & 255));
        sum += difference * difference;
      }
      return sum;
    };
    int best = 0;
    for (int index = 1; index < 256; ++index) best = distance(index) < distance(best) ? index : best;
    ASSERT_EQ(table.Nearest(color), best);
  }
}

TKivMemoryImage Inverted(TKivMemoryImage image) {
  for (TKivColor& color : image.Pixels())
    color = {uint16_t(~color.Red), uint16_t(~color.Green), color.Blue, color.Alpha};
  return image;
}

// 90,000 colours, one a pixel.
TKivMemoryImage EachPixelItsColour() {
  TKivMemoryImage image(300, 300);
  for (size_t i = 0; i < image.Pixels().size(); ++i)
    image.Pixels()[i] = ColorFromBytes(uint8_t(i >> 16), uint8_t(i >> 8), uint8_t(i));
  return image;
}

// Frames that come one by one are kept as indexes of one byte while their colours fit a table, of two beyond
// that, and as three bytes of colour once they stop fitting: in a frame, at a later one, or only once a
// transparent entry needs room at the end. A frame of the size of the one before keeps its difference to it,
// also across the change from indexes to colours.
TEST(GIFWriter, WritesFramesThatComeOneByOneAsThoseGivenAtOnce) {
  const auto withTransparentPixel = [](TKivMemoryImage image) {
    image.SetColor(3, 3, ColorFromBytes(9, 9, 9, 0));
    return image;
  };
  TKivMemoryImage oneChanged = PictureWithColors(30, 20, 200);
  oneChanged.SetColor(7, 11, ColorFromBytes(1, 2, 3));
  TKivMemoryImage withTransparency = PictureWithColors(16, 16, 256);
  withTransparency.SetColor(3, 3, ColorFromBytes(9, 9, 9, 0));
  const struct {
    std::vector<TKivMemoryImage> Frames;
    bool UseTransparency = true;
  } cases[] = {{{PictureWithColors(30, 20, 100), PictureWithColors(20, 30, 50), SamplePicture(8, 8, true)}},
               {{PictureWithColors(30, 20, 200), Inverted(PictureWithColors(30, 20, 200))}},
               {{PictureWithColors(30, 20, 200), oneChanged, PictureWithColors(30, 20, 200), oneChanged,
                 Narrowed(oneChanged, pfRGBA8), Narrowed(oneChanged, pfRGB8)}},
               {{PictureWithColors(10, 10, 20), SamplePicture(64, 64), PictureWithColors(10, 10, 5)}},
               {{SamplePicture(64, 64, true), EachPixelItsColour(), PictureWithColors(10, 10, 5)}},
               {{PictureWithColors(40, 30, 1000), EachPixelItsColour(), PictureWithColors(500, 400, 2)}},
               {{PictureWithColors(300, 300, 1000), Inverted(PictureWithColors(300, 300, 1000)),
                 EachPixelItsColour(), withTransparentPixel(PictureWithColors(300, 300, 5))}},
               {{PictureWithColors(16, 16, 256), withTransparency}},
               {{PictureWithColors(16, 16, 256), withTransparency}, false}};
  for (const auto& [frames, useTransparency] : cases) {
    TKivImageList list;
    std::vector<const TKivCustomImage*> images;
    for (const TKivMemoryImage& frame : frames) {
      AddFrame(list, frame, {.Duration = 100});
      images.push_back(&frame);
    }
    TKivWriterGIF writer;
    writer.UseTransparency = useTransparency;
    TStringStream atOnce;
    writer.ImagesWrite(atOnce, images);
    EXPECT_EQ(WriteFrames(list, std::move(writer)), atOnce.Text()) << images.size();
  }
}

// Frames kept in a file give the same indexes as those kept in memory, also across the change from indexes to
// colours, which rewrites them: all in the file, some in memory, and the first moving to the file as its
// colours outgrow the memory.
TEST(GIFWriter, WritesFramesKeptInAFileAsThoseInMemory) {
  TKivMemoryImage withTransparency = PictureWithColors(300, 300, 1000);
  withTransparency.SetColor(3, 3, ColorFromBytes(9, 9, 9, 0));
  const TKivMemoryImage frames[] = {PictureWithColors(300, 300, 1000),
                                    Inverted(PictureWithColors(300, 300, 1000)), withTransparency,
                                    EachPixelItsColour(), PictureWithColors(300, 300, 5)};
  const auto written = [&](int64_t spillBytes) {
    TGIFFrameStore store(true, INT64_MAX, spillBytes);
    for (const TKivMemoryImage& frame : frames) store.Add(frame);
    TGIFColorTable table = store.BuildTable();
    TStringStream stream;
    for (size_t i = 0; i < store.Count(); ++i) {
      TGIFLZWWriter coder(stream, table.BitsPerPixel());
      store.WriteIndexes(i, table, coder);
      coder.Finish();
    }
    return stream.Text();
  };
  const std::string inMemory = written(INT64_MAX);
  for (const int64_t spillBytes : {0, 50000, 200000}) EXPECT_EQ(written(spillBytes), inMemory) << spillBytes;

  // The file goes where TMPDIR says; one that cannot be made there is an error, not a frame lost.
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before != nullptr ? before : "";
  setenv("TMPDIR", "/nonexistent/kiv", 1);
  EXPECT_EQ(ErrorOf([&] { written(0); }),
            "KivImageException: Cannot keep GIF frames in a temporary file: No such file or directory");
  if (before != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

// What the writer keeps of frames that come one by one counts against its MaxPixels before it is kept:
// frames of noise, which do not deflate, are refused once they would pass it, and as many that change little
// pass.
TEST(GIFWriter, HoldsNoMoreOfTheFramesThanItMay) {
  std::mt19937 random(51);
  const auto noise = [&] {
    TKivMemoryImage image(256, 256, pfRGB8);
    for (uint8_t& byte : image.Bytes()) byte = static_cast<uint8_t>(random());
    return image;
  };
  const auto write = [](const auto& frameOf) {
    TKivWriterGIF writer;
    writer.MaxPixels = 1 << 20;
    TStringStream stream;
    return ErrorOf([&] {
      writer.BeginFrames(stream, {});
      for (int i = 0; i < 200; ++i) {
        writer.WriteNextFrame(frameOf(i));
        EXPECT_LE(writer.PixelsHeld(), writer.MaxPixels);
      }
      writer.EndFrames();
    });
  };
  EXPECT_THAT(write([&](int) { return noise(); }),
              testing::MatchesRegex(
                  "KivImageException: Keeping [0-9]+ bytes of GIF frames, more than the 8388608 that the "
                  "writer may hold"));
  EXPECT_EQ(write([](int i) {
              TKivMemoryImage image = PictureWithColors(256, 256, 100);
              image.SetColor(i, i, ColorFromBytes(1, 2, 3));
              return image;
            }),
            "");
}

TEST(GIFWriter, CarriesDelaysAndLoopCounts) {
  TKivImageList list;
  AddFrame(list, PictureWithColors(10, 10, 3), {.Duration = 104});
  AddFrame(list, PictureWithColors(20, 5, 9), {.Duration = 105});
  AddFrame(list, PictureWithColors(20, 10, 7), {.Duration = 0xFFFFFFFF});
  for (const auto& [plays, repeats] : {std::pair(0, "0"), {1, "None"}, {3, "2"}, {70000, "65535"}}) {
    list.FramesInfo.LoopCount = plays;
    EXPECT_EQ(OutputOf({Python, "-c", R"(
import io, sys
from PIL import Image, ImageSequence
image = Image.open(io.BytesIO(sys.stdin.buffer.read()))
print(image.info.get('loop'), image.size, [frame.info['duration'] for frame in ImageSequence.Iterator(image)]))"},
                       WriteFrames(list, TKivWriterGIF())),
              repeats + " (20, 10) [100, 110, 655350]\n"s);
  }
  EXPECT_EQ(Distance(PillowFrames(WriteFrames(list, TKivWriterGIF())).at(2), list.GetImage(2)), 0);

  AddFrame(list, TKivMemoryImage(65536, 1));
  EXPECT_EQ(ErrorOf([&] { WriteFrames(list, TKivWriterGIF()); }),
            "KivImageException: Image 3 is 65536 by 1, larger than a GIF holds");
}

}  // namespace
}  // namespace kiv::test
