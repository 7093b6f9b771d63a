/*
 * Makes deterministic pictures for codec tests and passes images through ImageMagick's convert
 * command for comparison. MagickWrite turns an image into PAM bytes and lets Convert produce the
 * wanted format; MagickRead goes the other way, and FromPAM parses what comes back. Distance then
 * measures how far two results are apart, whatever their pixel formats. ReadImage and WriteImage
 * do the same job with the library's own codecs, on strings in memory.
 */
#include <kiv/test/images.h>

#include <algorithm>
#include <cstdlib>

#include <kiv/core/format.h>
#include <kiv/core/numbertext.h>
#include <kiv/core/object.h>
#include <kiv/core/text.h>

namespace kiv::test {
namespace {

// Unsigned arithmetic wraps, so the result depends on the coordinates alone. Noise(0, 0) is 0.
uint32_t Noise(uint32_t x, uint32_t y) {
  uint32_t hash = x * 0x9E3779B1 + y * 0x85EBCA6B;
  hash = (hash ^ hash >> 15) * 0xC2B2AE35;
  return hash ^ hash >> 13;
}

int PAMField(std::string_view file, std::string_view name) {
  const std::string_view rest = file.substr(file.find(name) + name.size());
  return ParseIntOr(Trim(rest.substr(0, rest.find('\n'))), 0);
}

// The options are taken by value so that the command can be built around them: program, input,
// options, output. ImageMagick applies operations to images already read, so the input must come
// first. The name "-" after a format stands for standard input or output.
std::string Convert(std::string_view input, std::string_view from, TCommand options, std::string_view to) {
  options.insert(options.begin(), {"convert", Concat(from, ":-")});
  options.push_back(Concat(to, ":-"));
  return OutputOf(options, input);
}

}  // namespace

TKivMemoryImage SamplePicture(int width, int height, bool translucent) {
  TKivMemoryImage image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Beyond the middle in both directions, colours depend on x % 13 and y % 11 alone, so a tile
      // of 13 by 11 pixels recurs exactly, noise included.
      const bool repeats = x > width / 2 && y > height / 2;
      const int u = repeats ? x % 13 : x;
      const int v = repeats ? y % 11 : y;
      // The upper left part gets no noise and, through the test below, no edges: a smooth gradient
      // is left.
      const uint32_t noise = x < width / 4 && y < height / 2 ? 0 : Noise(u, v);
      const int edge = (u / 9 + v / 7) % 3 == 0 && noise != 0 ? 60 : 0;
      // The sums stay within a byte: red and green reach at most 179 + 60 + 7 = 246, blue 199 + 31
      // = 230. Alpha is 1 plus a remainder below 255, hence 1 to 255.
      image.SetColor(
          x, y,
          ColorFromBytes(u * 180 / width + edge + (noise & 7), v * 180 / height + edge + (noise >> 8 & 7),
                         (u + v) * 200 / (width + height) + (noise >> 16 & 31),
                         translucent ? 1 + (u * 3 + v * 2 + edge) % 255 : 255));
    }
  }
  return image;
}

TKivMemoryImage PictureWithColors(int width, int height, int count) {
  TKivMemoryImage image(width, height);
  for (int i = 0; TKivColor & color : image.Pixels()) {
    // The first `count` pixels take the indices 0 to count - 1 in turn, and later ones repeat some
    // of them. As 37 is odd, n * 37 modulo 256 differs within a block of 256 indices, and n >> 8
    // separates the blocks: 0 and 256 share red but not green.
    const uint32_t n = i < count ? i : Noise(i, 0) % count;
    color = ColorFromBytes(n * 37, n >> 8, n * 101 + 50);
    ++i;
  }
  return image;
}

TKivMemoryImage Narrowed(const TKivCustomImage& picture, TKivPixelFormat format) {
  TKivMemoryImage image(picture.Width(), picture.Height(), format);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) image.SetColor(x, y, picture.GetColor(x, y));
  }
  return image;
}

int Distance(const TKivCustomImage& a, const TKivCustomImage& b) {
  if (a.Size() != b.Size()) return 256;
  // The recursion ends because both images are then in pfColor16, which the loop below needs.
  if (a.PixelFormat() != pfColor16 || b.PixelFormat() != pfColor16) return Distance(a.Widened(), b.Widened());
  int distance = 0;
  for (const TKivColor* other = b.Pixels().data(); const TKivColor color : a.Pixels()) {
    distance = std::max({distance, std::abs(color.Red - other->Red), std::abs(color.Green - other->Green),
                         std::abs(color.Blue - other->Blue), std::abs(color.Alpha - other->Alpha)});
    ++other;
  }
  // One 8-bit level is 257 steps of 16 bits, as 65535 = 255 * 257. Adding 256 rounds up: 1 and 257
  // give 1, 258 gives 2. The largest result is 255, so 256 remains free for unequal sizes.
  return (distance + 256) / 257;
}

TKivMemoryImage FromPAM(std::string_view file) {
  TKivMemoryImage image(PAMField(file, "WIDTH"), PAMField(file, "HEIGHT"));
  const int max = PAMField(file, "MAXVAL");
  const bool grey = PAMField(file, "DEPTH") == 2;
  size_t position = file.find("ENDHDR\n") + 7;
  const auto next = [&] {
    // The cast keeps bytes from 0x80 up from turning negative, and at() throws if the samples end
    // early.
    unsigned sample = static_cast<uint8_t>(file.at(position++));
    // PAM stores samples above 255 in two bytes, the high one first.
    if (max > 255) sample = sample << 8 | static_cast<uint8_t>(file.at(position++));
    return ScaleChannel(sample, max);
  };
  for (TKivColor& color : image.Pixels()) {
    const uint16_t red = next();
    // Braces evaluate their elements from left to right, so the samples are consumed in file
    // order. A grey pixel takes two: one for all three colours, one for alpha.
    color = {red, grey ? red : next(), grey ? red : next(), next()};
  }
  return image;
}

std::string ToPAM(const TKivCustomImage& image) {
  std::string file = Format("P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                            image.Width(), image.Height());
  for (const TKivColor color : image.Pixels()) {
    for (const uint16_t channel : {color.Red, color.Green, color.Blue, color.Alpha}) {
      file += static_cast<char>(NarrowChannel(channel));
    }
  }
  return file;
}

std::string MagickWrite(const TKivCustomImage& image, std::string_view format, const TCommand& options) {
  return Convert(ToPAM(image), "pam", options, format);
}

TKivMemoryImage MagickRead(std::string_view file, std::string_view format, const TCommand& options) {
  TCommand all = options;
  // Coming last, these override the caller's options. An alpha channel is forced because FromPAM
  // expects two or four samples to a pixel.
  all.insert(all.end(), {"-alpha", "set", "-depth", "16"});
  return FromPAM(Convert(file, format, all, "pam"));
}

TKivMemoryImage ReadImage(std::string_view file, TKivCustomImageReader&& reader) {
  TViewStream stream(file);
  TKivMemoryImage image;
  reader.ImageRead(stream, image);
  return image;
}

std::string WriteImage(const TKivCustomImage& image, TKivCustomImageWriter&& writer) {
  TStringStream stream;
  writer.ImageWrite(stream, image);
  return stream.Text();
}

// Exceptions that do not derive from std::exception pass through.
std::string ErrorOf(const std::function<void()>& action) try {
  action();
  return {};
} catch (const std::exception& error) {
  return Concat(UnqualifiedTypeName(typeid(error)), ": ", error.what());
}

}  // namespace kiv::test
