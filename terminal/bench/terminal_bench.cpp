// Both sides of each comparison are whole programs.

#include <benchmark/benchmark.h>
#include <fmt/core.h>
#include <poll.h>
#include <unistd.h>

#include <cmath>

#include <kiv/image/png.h>
#include <kiv/test/bench.h>
#include <kiv/test/process.h>
#include <kivterm/pty.h>

namespace {

using namespace kiv;

// Initialized before Registered below, which already asks it for paths while statics are being set
// up.
const test::TTempFolder Folder;

// Smooth colours with some noise, like a photograph.
std::string WritePicture() {
  TKivMemoryImage image(1920, 1080);
  uint32_t noise = 1;
  const auto wave = [&](double phase) {
    noise = noise * 1664525 + 1013904223;
    // The sine part lies between 5 and 235 and the top four bits of noise add 0 to 15, so the sum
    // stays within a byte.
    return static_cast<uint8_t>(120 + 115 * std::sin(phase) + (noise >> 28));
  };
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      image.SetColor(x, y, ColorFromBytes(wave(x / 170.0), wave(y / 130.0), wave((x + y) / 310.0)));
    }
  }
  image.SaveToFile(Folder.PathOf("picture.png"));
  return Folder.PathOf("picture.png");
}

std::string WriteText() {
  std::string text;
  // Each line starts with its own offset in the text, 0, then 47, and so on, so no two are alike.
  while (text.size() < 20'000'000)
    text += fmt::format("{} The quick brown fox jumps over the lazy dog.\n", text.size());
  return Folder.Write("text", text);
}

void Sixel(benchmark::State& state, const std::string& program) {
  // Made on the first call and outside the timed loop, then shared by both programs.
  static const std::string picture = WritePicture();
  for (auto _ : state) test::OutputOf({program, picture});
}

// Runs a terminal program on a pseudo-terminal whose output is thrown away.
void PassText(benchmark::State& state, const std::string& program, std::vector<std::string> arguments) {
  static const std::string text = WriteText();
  arguments.insert(arguments.end(), {"cat", text});
  for (auto _ : state) {
    const kivterm::TUnixPseudoTerminal outer(program, arguments, 80, 24);
    // Nothing limits the wait: the loop ends when read returns 0 or fails, as it does on Linux
    // once the other side is closed.
    pollfd request{outer.Descriptor(), POLLIN, 0};
    char buffer[65536];
    while (poll(&request, 1, -1) > 0 && read(outer.Descriptor(), buffer, sizeof buffer) > 0) continue;
  }
}

// Pastes 10 MB into a terminal program whose host reads it raw, and waits for the host to have it all.
void Paste(benchmark::State& state, const std::string& program, std::vector<std::string> arguments) {
  constexpr size_t Size = 10'000'000;
  static const std::string text = [] {
    std::string lines;
    while (lines.size() < Size) lines += "The quick brown fox jumps over the lazy dog.\n";
    // Exactly Size bytes, for head waits until it has that many.
    return lines.substr(0, Size);
  }();
  // The word ready comes after stty, so that no text is sent while the host's terminal still edits
  // lines and echoes.
  arguments.insert(arguments.end(),
                   {"sh", "-c", fmt::format("stty raw -echo; echo ready; head -c {} >/dev/null", Size)});
  for (auto _ : state) {
    const kivterm::TUnixPseudoTerminal outer(program, arguments, 80, 24);
    std::string_view left = text;
    bool ready = false;
    std::string seen;
    pollfd request{outer.Descriptor(), POLLIN, 0};
    char buffer[65536];
    while (poll(&request, 1, -1) > 0) {
      // A hangup must lead to read as well, which then reports the end; otherwise poll would
      // return at once, over and over.
      if (request.revents & (POLLIN | POLLHUP)) {
        const ssize_t count = read(outer.Descriptor(), buffer, sizeof buffer);
        if (count <= 0) break;
        if (!ready) ready = (seen.append(buffer, count)).find("ready") != std::string::npos;
      }
      if (ready && (request.revents & POLLOUT)) {
        const ssize_t count = write(outer.Descriptor(), left.data(), left.size());
        if (count > 0) left.remove_prefix(count);
      }
      // Asks for room to write only while there is text to send, since a writable descriptor would
      // make poll return at once, again and again.
      request.events = ready && !left.empty() ? POLLIN | POLLOUT : POLLIN;
    }
    if (!left.empty()) state.SkipWithError("The paste did not get through");
  }
}

void Add(const char* name, auto job, auto... arguments) {
  benchmark::RegisterBenchmark(name, job, arguments...)->Unit(benchmark::kMillisecond)->Iterations(3);
}

[[maybe_unused]] const bool Registered = [] {
  using TArguments = std::vector<std::string>;
  Add("Sixel/kiv", Sixel, test::ProgramPath("sixel_show"));
  Add("Sixel/img2sixel", Sixel, "img2sixel");
  Add("Text/kiv", PassText, test::ProgramPath("terminal_shell"), TArguments{});
  // No configuration of the user, and a socket of its own, so that no running server is joined.
  Add("Text/tmux", PassText, "tmux",
      TArguments{"-f", "/dev/null", "-S", Folder.PathOf("socket"), "new-session"});
  Add("Paste/kiv", Paste, test::ProgramPath("terminal_shell"), TArguments{});
  Add("Paste/tmux", Paste, "tmux",
      TArguments{"-f", "/dev/null", "-S", Folder.PathOf("socket"), "new-session"});
  return true;
}();

// The names repeat those given to Add and must change with them.
[[maybe_unused]] const bool Targets = test::Compare({
    {"Sixel, 1920x1080 picture", "Sixel/kiv", "Sixel/img2sixel", 1},
    {"20 MB of text through the terminal", "Text/kiv", "Text/tmux", 0.8},
    {"10 MB pasted into the terminal", "Paste/kiv", "Paste/tmux", 1},
});

}  // namespace
