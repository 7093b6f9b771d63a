// What tests of image codecs share: made-up pictures, comparison, and ImageMagick as a second opinion.

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>

#include <kiv/image/codec.h>
#include <kiv/test/process.h>

namespace kiv::test {

// Gradients, edges, noise and a repeating patch, with 8 bits to a channel; the same on every run. With
// `translucent`, alpha varies too but is never 0.
TKivMemoryImage SamplePicture(int width, int height, bool translucent = false);

// An opaque image with exactly `count` colours, if it has that many pixels.
TKivMemoryImage PictureWithColors(int width, int height, int count);

// The picture in `format`, through SetColor.
TKivMemoryImage Narrowed(const TKivCustomImage& picture, TKivPixelFormat format);

// The largest difference between two channels in 8-bit levels, rounded up; 256 if the sizes differ.
int Distance(const TKivCustomImage& a, const TKivCustomImage& b);

// The image in a PAM file of type RGB_ALPHA or GRAYSCALE_ALPHA, and such a file with 8 bits to a channel.
TKivMemoryImage FromPAM(std::string_view file);
std::string ToPAM(const TKivCustomImage& image);

// The file that ImageMagick makes of an image, and the image that it sees in a file. `format` is one of its
// names, such as "png8".
std::string MagickWrite(const TKivCustomImage& image, std::string_view format, const TCommand& options = {});
TKivMemoryImage MagickRead(std::string_view file, std::string_view format, const TCommand& options = {});

TKivMemoryImage ReadImage(std::string_view file, TKivCustomImageReader&& reader);
std::string WriteImage(const TKivCustomImage& image, TKivCustomImageWriter&& writer);

// What `action` raises, as "EReadError: message"; empty if it succeeds.
std::string ErrorOf(const std::function<void()>& action);

}  // namespace kiv::test
