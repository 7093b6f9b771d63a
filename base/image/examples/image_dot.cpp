// Paints a red dot on a white image and saves it as PNG.
//
//   image_dot OUT.png

#include <fmt/core.h>

#include <kiv/image/png.h>

int main(int argc, char** argv) try {
  if (argc != 2) throw kiv::EError("Usage: image_dot OUT.png");

  kiv::TKivMemoryImage image(64, 48);
  image.Fill(kiv::colWhite);
  for (int y = 20; y < 28; ++y) {
    for (kiv::TKivColor& pixel : image.Row(y).subspan(28, 8)) pixel = kiv::ColorFromBytes(255, 0, 0);
  }
  image.SaveToFile(argv[1]);
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
