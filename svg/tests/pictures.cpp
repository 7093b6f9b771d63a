/*
 * Turns drawings into values that a test can compare: text for small images, a mean difference for
 * large ones, and PNG files or data URIs as input. Letters and Hex share Describe and differ in
 * the function that names a pixel. Channels have 16 bits, and dividing by 257 takes them to 8,
 * since 65535 = 255 * 257.
 */
#include "pictures.h"

#include <kiv/core/encoding.h>
#include <kiv/core/files.h>
#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kiv/image/png.h>
#include <kiv/test/process.h>
#include <kivsvg/fonts/provider.h>
#include <kivsvg/path.h>

namespace kivsvg::test {
namespace {

std::string HexOf(kiv::TKivColor pixel) {
  // Adding 128 rounds to the nearest level: 32896 gives 33024 / 257 = 128, and 65535 gives 255.
  const auto level = [](int channel) { return (channel + 128) / 257; };
  return kiv::Format("%02x%02x%02x%02x", level(pixel.Red), level(pixel.Green), level(pixel.Blue),
                     level(pixel.Alpha));
}

std::string LetterOf(kiv::TKivColor pixel) {
  // A clear pixel is a dot whatever its colour, but an alpha that merely rounds to 00 ends as "?".
  if (pixel.Alpha == 0) return ".";
  const std::string hex = HexOf(pixel);
  for (const auto& [color, letter] :
       {std::pair{"ff0000", "R"}, {"00ff00", "G"}, {"0000ff", "B"}, {"000000", "K"}, {"ffffff", "W"}}) {
    if (hex == kiv::Concat(color, "ff")) return letter;
    // Half of 255 is 127.5, so either neighbour counts as half.
    if (hex == kiv::Concat(color, "80") || hex == kiv::Concat(color, "7f")) return kiv::LowerCase(letter);
  }
  return "?";
}

std::string Describe(const kiv::TKivCustomImage& image, std::string (*describe)(kiv::TKivColor),
                     const char* gap) {
  std::string text;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x)
      text += (x > 0 ? gap : y > 0 ? "/" : "") + describe(image.GetColor(x, y));
  }
  return text;
}

}  // namespace

kiv::TKivCustomImage DrawnByPeer(std::string_view svg) {
  kiv::TStringStream png(kiv::test::OutputOf({"rsvg-convert"}, svg));
  kiv::TKivCustomImage image;
  image.LoadFromStream(png);
  return image;
}

std::string FileOf(std::string_view name) {
  const TSVGFreeTypeProvider& system = *SVGPlatformFontProvider();
  for (int i = 0; i < system.Count(); ++i) {
    if (kiv::ExtractFileName(system.GetEntry(i).FileName) == name) return system.GetEntry(i).FileName;
  }
  throw ESVGError(kiv::Concat(name, " is not installed"));
}

std::string Letters(const kiv::TKivCustomImage& image) { return Describe(image, LetterOf, ""); }
std::string Hex(const kiv::TKivCustomImage& image) { return Describe(image, HexOf, " "); }

double MeanDifference(const kiv::TKivCustomImage& a, const kiv::TKivCustomImage& b) {
  // No mean can exceed 255, so unequal sizes fail any limit up to it.
  if (a.Size() != b.Size()) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.Pixels().size(); ++i) {
    const kiv::TKivColor p = kiv::AlphaOver(a.Pixels()[i], kiv::colWhite);
    const kiv::TKivColor q = kiv::AlphaOver(b.Pixels()[i], kiv::colWhite);
    sum += std::abs(p.Red - q.Red) + std::abs(p.Green - q.Green) + std::abs(p.Blue - q.Blue);
  }
  // Black against white in one of two pixels sums to 3 * 65535: 765 levels, 255 for a channel,
  // 127.5 over both pixels.
  return sum / 257 / 3 / a.Width() / a.Height();
}

TSVGPath PathOf(std::string_view data) {
  TSVGPath path;
  // ASSERT_TRUE needs a void function, so a bad path is reported and the test goes on.
  EXPECT_TRUE(TSVGPathHelper::TryParse(path, data));
  return path;
}

std::string Png(std::initializer_list<kiv::TKivColor> row) {
  kiv::TKivCustomImage image(static_cast<int>(row.size()), 1);
  std::copy(row.begin(), row.end(), image.Pixels().begin());
  kiv::TStringStream stream;
  kiv::TKivWriterPNG().ImageWrite(stream, image);
  return stream.Text();
}

std::string DataURI(std::string_view type, std::string_view file) {
  return kiv::Concat("data:", type, ";base64,", kiv::EncodeBase64(kiv::AsBytes(file)));
}

}  // namespace kivsvg::test
