// WebP against libwebp, on a made-up photograph of 24 megapixels, or on the image file that the variable
// KIV_BENCH_IMAGE names. Kiv's times include filling an image of 8 bits a channel, RGBA from a lossless file
// and RGB from an opaque lossy one, as libwebp does. The conversion of the lossy file to PNG runs
// image_convert beside dwebp, each as a whole process. Animations, which libwebp makes from a corner of the
// photograph, are decoded into composed frames of RGBA bytes by both.

#include <benchmark/benchmark.h>
#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <kiv/core/files.h>
#include <kiv/core/format.h>
#include <kiv/core/handle.h>
#include <kiv/image/png.h>
#include <kiv/imaging/kivreadwebp.h>
#include <kiv/imaging/kivwritewebp.h>
#include <kiv/test/bench.h>
#include <kiv/test/process.h>

namespace kiv {
namespace {

using TPeerBuffer = THandle<uint8_t, WebPFree>;

// Smooth light, texture of several sizes in patches with sharp borders, and the noise of a sensor.
TKivMemoryImage MakePhotograph() {
  TKivMemoryImage image(6000, 4000);
  std::minstd_rand random;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const float patch = std::sin(x * 0.011f + 2 * std::sin(y * 0.007f)) + std::sin(y * 0.013f);
      const float texture = std::sin(x * 0.4f + 9 * patch) * std::sin(y * 0.3f + 5 * std::sin(x * 0.05f));
      const float light = 120 + 30 * patch + (patch > 0.3f ? 25 * texture - 40 : 4 * texture) + random() % 7;
      const auto channel = [&](float tint) { return static_cast<uint8_t>(light + tint + random() % 3); };
      image.Row(y)[x] = ColorFromBytes(channel(x * 0.01f), channel(0), channel(12 * patch - y * 0.005f));
    }
  }
  return image;
}

const TKivMemoryImage& Photograph() {
  static const TKivMemoryImage photograph = [] {
    const char* path = std::getenv("KIV_BENCH_IMAGE");
    if (path == nullptr) return MakePhotograph();
    TKivMemoryImage image;
    image.LoadFromFile(path);
    return image;
  }();
  return photograph;
}

TBytes PeerEncode(bool lossless) {
  const TKivMemoryImage& image = Photograph();
  TBytes rgb;
  for (const TKivColor color : image.Pixels()) {
    rgb.insert(rgb.end(), {NarrowChannel(color.Red), NarrowChannel(color.Green), NarrowChannel(color.Blue)});
  }
  const int stride = 3 * image.Width();
  uint8_t* file = nullptr;
  const size_t size = lossless
                          ? WebPEncodeLosslessRGB(rgb.data(), image.Width(), image.Height(), stride, &file)
                          : WebPEncodeRGB(rgb.data(), image.Width(), image.Height(), stride, 80, &file);
  const TPeerBuffer owner(file);
  return TBytes(file, file + size);
}

const TBytes& PeerFile(bool lossless) {
  static TBytes files[2];
  if (files[lossless].empty()) files[lossless] = PeerEncode(lossless);
  return files[lossless];
}

void Decode(benchmark::State& state, bool lossless) {
  const TBytes& file = PeerFile(lossless);
  for (auto _ : state) {
    TViewStream stream(file);
    TKivMemoryImage image;
    TKivReaderWebP reader;
    reader.NarrowImages = true;
    reader.ImageRead(stream, image);
  }
}

void PeerDecode(benchmark::State& state, bool lossless) {
  const TBytes& file = PeerFile(lossless);
  for (auto _ : state) {
    // What ours gives: 16-bit colours from a lossless file, 8-bit RGB from an opaque lossy one.
    const auto decode = lossless ? WebPDecodeRGBA : WebPDecodeRGB;
    if (!TPeerBuffer(decode(file.data(), file.size(), nullptr, nullptr))) state.SkipWithError("Not decoded");
  }
}

test::TCommand ConvertCommand(bool ours, const std::string& input, const std::string& output) {
  return ours ? test::TCommand{test::ProgramPath("image_convert"), input, output}
              : test::TCommand{"dwebp", "-quiet", input, "-o", output};
}

void ConvertToPNG(benchmark::State& state, bool ours) {
  const test::TTempFolder folder;
  const std::string input = folder.Write("in.webp", AsText(PeerFile(false)));
  const std::string output = folder.PathOf("out.png");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    test::OutputOf(ConvertCommand(ours, input, output));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// The largest resident size of `command`, in bytes. A child that this process starts begins with this
// process's peak, so the command runs under time(1), whose own child starts small.
double PeakMemoryOf(const test::TCommand& command, const test::TTempFolder& folder) {
  const std::string report = folder.PathOf("peak");
  test::TCommand timed{"/usr/bin/time", "-f", "%M", "-o", report};
  timed.insert(timed.end(), command.begin(), command.end());
  test::OutputOf(timed);
  const std::string kibibytes = ReadFile(report);
  return 1024 * std::strtod(kibibytes.c_str(), nullptr);
}

// The ratio is image_convert's peak over dwebp's, in the same conversion.
void ConvertToPNGMemory(benchmark::State& state) {
  constexpr double Target = 1.2;
  const test::TTempFolder folder;
  const std::string input = folder.Write("in.webp", AsText(PeerFile(false)));
  double peaks[2] = {};
  for (auto _ : state) {
    for (const bool ours : {true, false})
      peaks[ours] = PeakMemoryOf(ConvertCommand(ours, input, folder.PathOf("out.png")), folder);
  }
  state.counters["kiv_MB"] = peaks[true] / 1e6;
  state.counters["dwebp_MB"] = peaks[false] / 1e6;
  state.counters["ratio"] = peaks[true] / peaks[false];
  state.SetLabel(
      Format("memory target <= %.1f %s", Target, peaks[true] <= Target * peaks[false] ? "met" : "MISSED"));
}

void Encode(benchmark::State& state) {
  const TKivMemoryImage& image = Photograph();
  for (auto _ : state) {
    TMemoryStream stream;
    TKivWriterWebP().ImageWrite(stream, image);
    state.counters["bytes"] = static_cast<double>(stream.Size());
  }
}

void PeerEncodeLossless(benchmark::State& state) {
  Photograph();
  for (auto _ : state) state.counters["bytes"] = static_cast<double>(PeerEncode(true).size());
}

// 48 frames of 960 by 540 from the photograph, translucent towards the bottom, with a disc that moves across
// them and a stripe that brightens: libwebp's encoder keeps of each frame the box that changes, blended or
// not.
TBytes PeerEncodeAnimation(bool lossless) {
  constexpr int Width = 960;
  constexpr int Height = 540;
  constexpr int Frames = 48;
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(Width, Height, &options);
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = lossless ? 1 : 0;
  config.quality = 75;
  WebPPicture picture;
  WebPPictureInit(&picture);
  picture.use_argb = 1;
  picture.width = Width;
  picture.height = Height;
  WebPPictureAlloc(&picture);
  const TKivMemoryImage& photograph = Photograph();
  for (int frame = 0; frame < Frames; ++frame) {
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        const int dx = x - 40 - 18 * frame;
        const int dy = y - 270;
        const bool inDisc = dx * dx + dy * dy < 80 * 80;
        const bool inStripe = y / 20 == frame % 27;
        TKivColor color = photograph.Row(y)[x];
        if (inDisc) color = ColorFromBytes(230, 40, 40, 160);
        if (inStripe) color.Red = WidenChannel(255);
        const uint32_t alpha = inDisc ? 160 : 255 - static_cast<uint32_t>(y / 4);
        picture.argb[y * picture.argb_stride + x] = alpha << 24 | (WebPColorToPixel(color) & 0xFFFFFF);
      }
    }
    WebPAnimEncoderAdd(encoder, &picture, 40 * frame, &config);
  }
  WebPAnimEncoderAdd(encoder, nullptr, 40 * Frames, nullptr);
  WebPData data;
  WebPDataInit(&data);
  WebPAnimEncoderAssemble(encoder, &data);
  TBytes file(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  WebPPictureFree(&picture);
  return file;
}

const TBytes& PeerAnimation(bool lossless) {
  static TBytes files[2];
  if (files[lossless].empty()) files[lossless] = PeerEncodeAnimation(lossless);
  return files[lossless];
}

void DecodeAnimationOnce(const TBytes& file) {
  TViewStream stream(file);
  TKivReaderWebP reader;
  reader.NarrowImages = true;
  reader.BeginFrames(stream);
  TKivMemoryImage image;
  TKivFrameInfo info;
  while (reader.ReadNextFrame(image, info)) benchmark::DoNotOptimize(image.Bytes().data());
  reader.EndFrames();
}

void PeerDecodeAnimationOnce(const TBytes& file) {
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;
  const WebPData data{file.data(), file.size()};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  uint8_t* canvas = nullptr;
  int timestamp = 0;
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    WebPAnimDecoderGetNext(decoder, &canvas, &timestamp);
    benchmark::DoNotOptimize(canvas);
  }
  WebPAnimDecoderDelete(decoder);
}

void DecodeAnimation(benchmark::State& state, bool lossless, bool ours) {
  const TBytes& file = PeerAnimation(lossless);
  for (auto _ : state) (ours ? DecodeAnimationOnce : PeerDecodeAnimationOnce)(file);
}

// A line of /proc/self/status in bytes, or 0.
double StatusBytes(std::string_view name) {
  const std::string status = ReadFile("/proc/self/status");
  const size_t at = status.find(name);
  return at == std::string::npos ? 0.0 : 1024 * std::strtod(status.c_str() + at + name.size(), nullptr);
}

// Started with KIV_DECODE_ANIMATION naming a file, this program decodes that animation and prints the
// resident memory that decoding added at its peak, then ends; with KIV_DECODER=libwebp it decodes with
// libwebp. Each measurement starts the program anew: a process that has freed memory before would use it
// again unseen.
const bool DecodesAnimationAlone = [] {
  const char* path = std::getenv("KIV_DECODE_ANIMATION");
  if (path == nullptr) return false;
  const char* decoder = std::getenv("KIV_DECODER");
  const TBytes file = ToBytes(ReadFile(path));
  const double before = StatusBytes("VmRSS:");
  (decoder != nullptr && std::string_view(decoder) == "libwebp" ? PeerDecodeAnimationOnce
                                                                : DecodeAnimationOnce)(file);
  std::printf("%.0f\n", StatusBytes("VmHWM:") - before);
  std::fflush(stdout);
  std::_Exit(0);
}();

// The least of three measurements in processes of their own.
double PeakMemoryDecoding(const char* decoder, const std::string& path) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  double least = 0;
  for (int run = 0; run < 3; ++run) {
    const std::string added = test::OutputOf(
        {"/usr/bin/env", "KIV_DECODE_ANIMATION=" + path, Format("KIV_DECODER=%s", decoder), self});
    const double bytes = std::strtod(added.c_str(), nullptr);
    least = run == 0 ? bytes : std::min(least, bytes);
  }
  return least;
}

// The ratio is the memory that our decoding adds over libwebp's, on the lossy animation.
void DecodeAnimationMemory(benchmark::State& state) {
  constexpr double Target = 1.2;
  const test::TTempFolder folder;
  const std::string path = folder.Write("animation.webp", AsText(PeerAnimation(false)));
  double peaks[2] = {};
  for (auto _ : state) {
    peaks[1] = PeakMemoryDecoding("kiv", path);
    peaks[0] = PeakMemoryDecoding("libwebp", path);
  }
  state.counters["kiv_MB"] = peaks[1] / 1e6;
  state.counters["libwebp_MB"] = peaks[0] / 1e6;
  state.counters["ratio"] = peaks[1] / peaks[0];
  state.SetLabel(
      Format("memory target <= %.1f %s", Target, peaks[1] <= Target * peaks[0] ? "met" : "MISSED"));
}

BENCHMARK_CAPTURE(Decode, , true)->Name("LosslessDecode/kiv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeerDecode, , true)->Name("LosslessDecode/libwebp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, , false)->Name("LossyDecode/kiv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeerDecode, , false)->Name("LossyDecode/libwebp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertToPNG, , true)
    ->Name("LossyToPNG/kiv")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertToPNG, , false)
    ->Name("LossyToPNG/dwebp")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertToPNGMemory)->Name("LossyToPNGPeakMemory")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(DecodeAnimation, , true, true)
    ->Name("LosslessAnimation/kiv")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeAnimation, , true, false)
    ->Name("LosslessAnimation/libwebp")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeAnimation, , false, true)->Name("LossyAnimation/kiv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeAnimation, , false, false)
    ->Name("LossyAnimation/libwebp")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeAnimationMemory)->Name("LossyAnimationPeakMemory")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Encode)->Name("LosslessEncode/kiv")->Unit(benchmark::kMillisecond);
BENCHMARK(PeerEncodeLossless)->Name("LosslessEncode/libwebp")->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool Targets = test::Compare({
    {"WebP lossless decoding", "LosslessDecode/kiv", "LosslessDecode/libwebp", 1.05},
    {"WebP lossy decoding", "LossyDecode/kiv", "LossyDecode/libwebp", 1},
    {"Lossy WebP to PNG, image_convert and dwebp", "LossyToPNG/kiv", "LossyToPNG/dwebp", 1},
    {"WebP lossless encoding", "LosslessEncode/kiv", "LosslessEncode/libwebp"},
    {"Lossless WebP animation decoding", "LosslessAnimation/kiv", "LosslessAnimation/libwebp", 1},
    {"Lossy WebP animation decoding", "LossyAnimation/kiv", "LossyAnimation/libwebp", 1},
});

}  // namespace
}  // namespace kiv
