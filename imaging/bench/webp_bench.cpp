// WebP against libwebp, on a made-up photograph of 24 megapixels, or on the image file that the variable
// KIV_BENCH_IMAGE names. Kiv's times include filling an image of 8 bits a channel, RGBA from a lossless file
// and RGB from an opaque lossy one, as libwebp does. The conversion of the lossy file to PNG runs image_convert
// beside dwebp, each as a whole process.

#include <benchmark/benchmark.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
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
BENCHMARK(Encode)->Name("LosslessEncode/kiv")->Unit(benchmark::kMillisecond);
BENCHMARK(PeerEncodeLossless)->Name("LosslessEncode/libwebp")->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool Targets = test::Compare({
    {"WebP lossless decoding", "LosslessDecode/kiv", "LosslessDecode/libwebp", 1.05},
    {"WebP lossy decoding", "LossyDecode/kiv", "LossyDecode/libwebp", 1},
    {"Lossy WebP to PNG, image_convert and dwebp", "LossyToPNG/kiv", "LossyToPNG/dwebp", 1},
    {"WebP lossless encoding", "LosslessEncode/kiv", "LosslessEncode/libwebp"},
});

}  // namespace
}  // namespace kiv
