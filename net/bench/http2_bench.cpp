// h2load asks for a short text over one connection, 100 streams at a time.

#include <benchmark/benchmark.h>

#include <thread>

#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kiv/socket/tcp.h>
#include <kiv/test/bench.h>
#include <kiv/test/process.h>

namespace kiv {
namespace {

constexpr int Requests = 200'000;
constexpr const char* Loopback = "127.0.0.1";

void WaitUntilListening(uint16_t port) {
  for (int attempt = 0;; ++attempt) {
    try {
      TTcpStream::Connect(Loopback, port);
      return;
    } catch (const ESocketError&) {
      if (attempt == 1000) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

// The server's command gets its port as the last argument.
void Load(benchmark::State& state, test::TCommand command) {
  const uint16_t port = TTcpServer(Loopback, 0).Port();
  command.push_back(std::to_string(port));
  const test::TProcess server(command);
  WaitUntilListening(port);
  for (auto _ : state) {
    const std::string report = test::OutputOf({"h2load", "-c1", Format("-n%d", Requests), "-m100",
                                               Format("http://%s:%d/hello.txt", Loopback, port)});
    if (!Contains(report, Format(" %d 2xx", Requests))) state.SkipWithError("Some requests failed");
  }
  state.SetItemsProcessed(state.iterations() * Requests);
}

void KivServer(benchmark::State& state) { Load(state, {test::ProgramPath("http2_server")}); }

void PeerServer(benchmark::State& state) {
  const test::TTempFolder folder;
  folder.Write("hello.txt", "Hello over HTTP/2\n");
  Load(state, {"/usr/sbin/nghttpd", "--no-tls", "-a", Loopback, "-d", folder.Path()});
}

void Configure(benchmark::internal::Benchmark* job) {
  job->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

BENCHMARK(KivServer)->Name("Http2Requests/kiv")->Apply(Configure);
BENCHMARK(PeerServer)->Name("Http2Requests/nghttpd")->Apply(Configure);

// At least half of the peer's requests per second.
[[maybe_unused]] const bool Targets =
    test::Compare({{"HTTP/2 requests on one connection", "Http2Requests/kiv", "Http2Requests/nghttpd", 2}});

}  // namespace
}  // namespace kiv
