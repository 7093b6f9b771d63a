// Shows a PNG or BMP picture on a terminal with sixel graphics. Redirected output gets it without questions.
//
//   sixel_show IMAGE

#include <fmt/core.h>

#include <kiv/image/bmp.h>
#include <kiv/image/png.h>
#include <kiv/terminal/kivsixel.h>

using namespace kiv;

int main(int argc, char** argv) try {
  if (argc != 2) throw ESixel("Usage: sixel_show IMAGE");
  TKivMemoryImage image;
  image.LoadFromFile(argv[1]);

  TSixelTerminalInfo info;
  if (!DetectSixel(info, 500) && info.IsTerminal) throw ESixel("This terminal has no sixel graphics");

  TSixelBitmap bitmap(image.Width(), image.Height());
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const TKivColor c = AlphaOver(image.GetColor(x, y), colBlack);
      bitmap.SetPixel(x, y, {NarrowChannel(c.Red), NarrowChannel(c.Green), NarrowChannel(c.Blue)});
    }
  }
  bitmap.SetMaxColors(SixelRequestColors(info, 256));
  bitmap.Dither = true;
  bitmap.Draw();
  TSixelTerminal::Write("\n");
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
