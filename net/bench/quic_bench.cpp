// QUIC over the loopback interface. Both contestants send datagrams of 1200 bytes under AES-128-GCM, and each
// transfer includes its handshake.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <deque>
#include <optional>

#include <kiv/test/bench.h>
#include <kivquic/endpoint.h>

#include "quic/fixtures.h"
#include "quic/http3.h"
#include "quic/lossyproxy.h"
#include "quic/ngtcp2.h"

namespace kivquic {
namespace {

// Times bulk transfers and small HTTP/3 fetches between our endpoints and gtlsserver or
// gtlsclient, and handshakes among our own. The functions take sizes, loss rates or options as
// arguments, so that one function can serve several of the registrations at the end, whose names
// the closing table pairs up. Except with the thousand connections, a server outlives the
// iterations, while clients are made anew for each. With a loss rate, ClientPort puts a proxy in
// between, which the caller must keep alive as long as the client.
constexpr size_t TransferSize = 200 << 20;
constexpr size_t BlockSize = 256 << 10;
constexpr size_t LossySize = 10 << 20;  // Through a proxy that drops a tenth of the datagrams both ways.
constexpr double LossRate = 0.1;
const char* const Loopback = "127.0.0.1";

// Turns the null of a failed handshake into an exception. The connection stays with the client, so
// the reference must not outlive it.
TQuicEndpointConnection& Connect(TQuicClient& client, const TQuicServer& server) {
  TQuicEndpointConnection* connection = client.Connect(Loopback, server.Port(), Patience);
  if (!connection) throw kiv::EError("The handshake failed");
  return *connection;
}

// The port for the client: the server's own, or that of a proxy that drops datagrams.
uint16_t ClientPort(std::optional<TLossyProxy>& proxy, uint16_t serverPort, double lossRate) {
  // An exact comparison is enough, since the registrations without loss pass the literal 0.0.
  // Otherwise the proxy is built inside the caller's optional, and so keeps running after this
  // function returns.
  if (lossRate == 0) return serverPort;
  return proxy.emplace(serverPort, lossRate).Port();
}

// The server's side sends on a plain stream, without HTTP/3, and the client reads. Both run in
// this process.
void KivTransfer(benchmark::State& state, size_t size, double lossRate) {
  TQuicTLSConfig tls = ServerTls();
  tls.CipherSuites = "TLS_AES_128_GCM_SHA256";
  TQuicServer server(tls);
  server.Listen(Loopback, 0);
  for (auto _ : state) {
    // Declared before the client, so it is destroyed after it and the client never loses its path
    // while it closes.
    std::optional<TLossyProxy> proxy;
    TQuicClient client(ClientTls());
    TQuicEndpointConnection* receiver =
        client.Connect(Loopback, ClientPort(proxy, server.Port(), lossRate), Patience);
    if (!receiver) throw kiv::EError("The handshake failed");
    const auto sender = server.Accept(Patience);
    // The stream is opened here, on the benchmark's thread, and then belongs to the writer.
    // Writing needs a thread of its own because this one reads. At the end of the iteration the
    // writer is joined before the sender and the client are destroyed, as it was declared after
    // them.
    const std::jthread writer([size, stream = sender->OpenStream(false)] {
      const TBytes block(BlockSize);
      // The counter advances by whole blocks even when the last piece is shorter. 10 MiB takes 40
      // full blocks; a size of 5 would write 5 bytes and then stop, with the counter at 262144.
      for (size_t sent = 0; sent < size; sent += block.size())
        stream->Write(TByteSpan(block).first(std::min(block.size(), size - sent)));
      stream->Finish();
    });

    const auto stream = receiver->AcceptStream(Patience);
    size_t received = 0;
    // A read may return less than a block, so the bytes are summed. Zero marks the end of the
    // stream.
    for (TBytes block(BlockSize); const size_t count = stream->Read(block);) received += count;
    if (received != size) state.SkipWithError("The transfer was cut short");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// The path is the size as a number, which gtlsserver answers with that many generated bytes, so no
// file is served. The limit of 1G leaves room for the 200 MiB. Each iteration also pays for
// starting the client's process.
void PeerTransfer(benchmark::State& state) {
  const TPeerServer server({"--no-pmtud", "--max-udp-payload-size=1200", "--max-dyn-length=1G"});
  const kiv::test::TCommand client = PeerClientCommand(server.Port(), "/" + std::to_string(TransferSize),
                                                       {"--no-pmtud", "--max-udp-payload-size=1200"});
  for (auto _ : state) kiv::test::OutputOf(client);
  state.SetBytesProcessed(state.iterations() * TransferSize);
}

// gtlsclient fetches the same file from our server and from gtlsserver, and writes it to a file. Ours sends
// datagrams of 1200 bytes, and so does gtlsserver unless it is let find the path's MTU.
const kiv::test::TCommand PeerClientOptions = {"--no-pmtud", "--max-udp-payload-size=1200"};

// Our server answers a gtlsclient over HTTP/3. The client is a process of its own, so the response
// can be written on this thread without a reader beside it.
void KivServerToPeer(benchmark::State& state, size_t size, double lossRate) {
  TQuicTLSConfig tls = ServerTls();
  tls.CipherSuites = "TLS_AES_128_GCM_SHA256";
  TQuicServer server(tls);
  server.Listen(Loopback, 0);
  const kiv::test::TTempFolder folder;
  kiv::test::TCommand options = PeerClientOptions;
  options.insert(options.end(), {"--download", folder.Path()});
  const TBytes block(BlockSize);
  for (auto _ : state) {
    std::optional<TLossyProxy> proxy;
    // Has to start before Accept, which waits for this very client.
    kiv::test::TProcess client(PeerClientCommand(ClientPort(proxy, server.Port(), lossRate), "/f", options));
    const auto connection = server.Accept(Patience);
    if (!connection) throw kiv::EError("No client came: " + client.Errors());
    const auto request = AcceptHttp3Request(*connection, Patience);
    request->ReadToEnd();
    WriteHttp3Status200(*request);
    // One DATA frame announces the whole body, so the loop below must write exactly `size` bytes,
    // or the client would misread what follows the header.
    WriteHttp3FrameHeader(*request, Http3DataFrame, size);
    for (size_t sent = 0; sent < size; sent += block.size())
      request->Write(TByteSpan(block).first(std::min(block.size(), size - sent)));
    request->Finish();
    // Waiting for the process to exit puts the client's own work, up to its last write, inside the
    // measured time.
    if (client.Wait() != 0) state.SkipWithError(("gtlsclient failed: " + client.Errors()).c_str());
  }
  // The 5 bytes of the small fetch would give a meaningless throughput, so only sizes from 256 KiB
  // up report one.
  if (size >= BlockSize) state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// The baseline: gtlsserver serves a file of zeros to gtlsclient. The server's options come from
// the registration, so that its datagram size and congestion control can vary while the client's
// options stay the same.
void PeerServerToPeer(benchmark::State& state, size_t size, double lossRate,
                      const kiv::test::TCommand& peerServerOptions) {
  const kiv::test::TTempFolder folder;
  folder.Write("f", std::string(size, '\0'));
  kiv::test::TCommand serverOptions = peerServerOptions;
  serverOptions.insert(serverOptions.end(), {"--htdocs", folder.Path()});
  const TPeerServer server(serverOptions);
  kiv::test::TCommand options = PeerClientOptions;
  // Writing a file into `out` makes that folder exist before the client is told to download into
  // it. It is kept apart from the served `f`, which a download of the same name would otherwise
  // overwrite.
  folder.Write("out/empty", "");
  options.insert(options.end(), {"--download", folder.PathOf("out")});
  for (auto _ : state) {
    std::optional<TLossyProxy> proxy;
    kiv::test::OutputOf(PeerClientCommand(ClientPort(proxy, server.Port(), lossRate), "/f", options));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// A small file fetched with a new client endpoint each time, on a first connection or resumed with 0-RTT.
std::string FetchSmallFile(uint16_t port, TQuicSessionCache* cache = nullptr, bool early = false) {
  TQuicClient client(ClientTls());
  // Must be set before Connect, which is where a stored session can be used. Null leaves the
  // client without a cache.
  client.SessionCache = cache;
  TQuicEndpointConnection* connection = client.Connect(Loopback, port, Patience, early);
  if (!connection) throw kiv::EError("The handshake failed");
  std::string body = FetchHttp3(*connection);
  // Without this check, a refusal would let a slower, ordinary exchange be counted as 0-RTT.
  if (early && !connection->EarlyDataAccepted()) throw kiv::EError("0-RTT was refused");
  return body;
}

void KivClientToPeer(benchmark::State& state, bool resume, bool retry) {
  const kiv::test::TTempFolder folder;
  folder.Write("f", "small");
  kiv::test::TCommand options{"--htdocs", folder.Path()};
  if (retry) options.push_back("--validate-addr");
  const TPeerServer server(options);
  TQuicSessionCache cache;
  // Fills the cache before the timing starts, with a full handshake. Every fetch in the loop can
  // then resume, and throws if its early data is refused.
  if (resume) FetchSmallFile(server.Port(), &cache);
  for (auto _ : state) FetchSmallFile(server.Port(), resume ? &cache : nullptr, resume);
}

// Our client fetches a file from gtlsserver, through a proxy that drops datagrams.
void PeerServerToKiv(benchmark::State& state, size_t size, double lossRate) {
  const kiv::test::TTempFolder folder;
  folder.Write("f", std::string(size, '\0'));
  const TPeerServer server({"--no-pmtud", "--max-udp-payload-size=1200", "--htdocs", folder.Path()});
  for (auto _ : state) {
    std::optional<TLossyProxy> proxy;
    TQuicClient client(ClientTls());
    TQuicEndpointConnection* connection =
        client.Connect(Loopback, ClientPort(proxy, server.Port(), lossRate), Patience);
    if (!connection) throw kiv::EError("The handshake failed");
    // The body is collected in memory and only its length is compared, not its content.
    if (FetchHttp3(*connection).size() != size) state.SkipWithError("The transfer was cut short");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void KivClientToKiv(benchmark::State& state) {
  TQuicServer server(ServerTls());
  server.Listen(Loopback, 0);
  // Serves one connection at a time, which is enough because the fetches follow one another. It is
  // declared after the server, so at the end it is asked to stop and joined while the server still
  // exists.
  const std::jthread responder([&](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      // A short wait, so that a request to stop is noticed within about 100 ms when no client
      // comes.
      const auto connection = server.Accept(100);
      if (!connection) continue;
      const auto request = AcceptHttp3Request(*connection, Patience);
      request->ReadToEnd();
      WriteHttp3Status200(*request);
      WriteHttp3Frame(*request, Http3DataFrame, kiv::AsBytes("small"));
      request->Finish();
      // Keeps the connection until the client has closed it. Leaving the scope earlier would
      // destroy it while the reply may still be on its way.
      connection->WaitClosed(Patience);
    }
  });
  for (auto _ : state) FetchSmallFile(server.Port());
}

// Each fetch starts a gtlsclient.
void PeerClientToPeer(benchmark::State& state) {
  const kiv::test::TTempFolder folder;
  folder.Write("f", "small");
  const TPeerServer server({"--htdocs", folder.Path()});
  const kiv::test::TCommand client = PeerClientCommand(server.Port(), "/f", {});
  for (auto _ : state) kiv::test::OutputOf(client);
}

// One after another, each with a client endpoint of its own, and the server's chain verified.
void Handshakes(benchmark::State& state) {
  TQuicServer server(ServerTls());
  server.Listen(Loopback, 0);
  for (auto _ : state) {
    TQuicClient client(ClientTls());
    Connect(client, server);
    // Takes the connection off the server and drops it at once, so accepted connections don't pile
    // up over the iterations.
    server.Accept(Patience);
  }
  state.SetItemsProcessed(state.iterations());
}

// Opens them all, then uses each.
void ThousandConnections(benchmark::State& state) {
  constexpr size_t Count = 1000;
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  // Each client endpoint needs descriptors of its own, and a thousand of them can exceed the usual
  // soft limit. Raising it as far as the hard limit needs no privileges.
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  for (auto _ : state) {
    TQuicServer server(ServerTls());
    server.Listen(Loopback, 0);
    // A deque doesn't move its elements when it grows at the end, so clients that are already
    // connected stay where they are.
    std::deque<TQuicClient> clients;
    std::vector<std::unique_ptr<TQuicEndpointConnection>> accepted;
    while (clients.size() < Count) {
      Connect(clients.emplace_back(ClientTls()), server);
      accepted.push_back(server.Accept(Patience));
    }
    // Every client writes before any connection is read, so all of them must still work while the
    // others are open.
    for (const TQuicClient& client : clients) client.ClientConnection()->OpenStream()->WriteText("ping");
    for (const auto& connection : accepted) connection->AcceptStream(Patience)->ReadBytes(4);
    // Counted while both ends are still in scope; 1000 means that the server has dropped none.
    state.counters["held"] = static_cast<double>(server.ConnectionCount());
  }
}

// Real time is used throughout, because much of the work happens on other threads or in other
// processes, which the CPU time of this thread would miss.
BENCHMARK_CAPTURE(KivTransfer, Clear, TransferSize, 0.0)
    ->Name("Quic200MiB/kiv")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(PeerTransfer)
    ->Name("Quic200MiB/ngtcp2")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

BENCHMARK_CAPTURE(KivServerToPeer, Clear, TransferSize, 0.0)
    ->Name("Quic200MiBToGtlsclient/kiv")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(PeerServerToPeer, Same, TransferSize, 0.0, PeerClientOptions)
    ->Name("Quic200MiBToGtlsclient/ngtcp2")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
// Empty options leave gtlsserver free to search for a larger MTU.
BENCHMARK_CAPTURE(PeerServerToPeer, Pmtud, TransferSize, 0.0, kiv::test::TCommand{})
    ->Name("Quic200MiBToGtlsclient/ngtcp2-pmtud")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

BENCHMARK_CAPTURE(KivServerToPeer, Loss, LossySize, LossRate)
    ->Name("Quic10MiBAtLoss10/kiv")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(KivTransfer, Loss, LossySize, LossRate)
    ->Name("Quic10MiBAtLoss10ToKiv/kiv")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(PeerServerToKiv, Loss, LossySize, LossRate)
    ->Name("Quic10MiBAtLoss10ToKiv/ngtcp2")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(PeerServerToPeer, Loss, LossySize, LossRate, PeerClientOptions)
    ->Name("Quic10MiBAtLoss10/ngtcp2")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

BENCHMARK_CAPTURE(PeerServerToPeer, LossReno, LossySize, LossRate,
                  kiv::test::TCommand{"--no-pmtud", "--max-udp-payload-size=1200", "--cc=reno"})
    ->Name("Quic10MiBAtLoss10/ngtcp2-reno")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The fetches and the handshakes set no number of iterations, so the library chooses one.
BENCHMARK(KivClientToKiv)->Name("QuicFetch/kiv")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(KivClientToPeer, First, false, false)
    ->Name("QuicFetch/kiv-to-ngtcp2")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// 5 is the length of "small", the body in the other fetches.
BENCHMARK_CAPTURE(KivServerToPeer, Small, 5, 0.0)
    ->Name("QuicFetch/ngtcp2-to-kiv")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PeerClientToPeer)->Name("QuicFetch/ngtcp2")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(KivClientToPeer, Resumed, true, false)
    ->Name("QuicFetch0Rtt/kiv-to-ngtcp2")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(KivClientToPeer, ResumedAfterRetry, true, true)
    ->Name("QuicFetch0Rtt/kiv-to-ngtcp2-retry")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(Handshakes)->Name("QuicHandshakes/kiv")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ThousandConnections)
    ->Name("Quic1000Connections/kiv")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Runs during static initialization, before any benchmark does. The names must match those
// registered above to the letter. The last number bounds our time relative to the second name:
// with 1.5, ours may take one and a half times as long. Both 10 MiB rows with 1.2 are measured
// against gtlsserver with gtlsclient, not against a run with our client.
[[maybe_unused]] const bool Targets = kiv::test::Compare(
    {{"QUIC, one stream of 200 MiB", "Quic200MiB/kiv", "Quic200MiB/ngtcp2", 1},
     {"QUIC, 200 MiB from our server to gtlsclient", "Quic200MiBToGtlsclient/kiv",
      "Quic200MiBToGtlsclient/ngtcp2", 1},
     {"QUIC, the same, against gtlsserver's larger datagrams", "Quic200MiBToGtlsclient/kiv",
      "Quic200MiBToGtlsclient/ngtcp2-pmtud"},
     {"QUIC, 10 MiB to gtlsclient with 10% loss", "Quic10MiBAtLoss10/kiv", "Quic10MiBAtLoss10/ngtcp2", 1.5},
     {"QUIC, the same, against gtlsserver with NewReno", "Quic10MiBAtLoss10/kiv",
      "Quic10MiBAtLoss10/ngtcp2-reno"},
     {"QUIC, 10 MiB from our server to our client with 10% loss", "Quic10MiBAtLoss10ToKiv/kiv",
      "Quic10MiBAtLoss10/ngtcp2", 1.2},
     {"QUIC, 10 MiB from gtlsserver to our client with 10% loss", "Quic10MiBAtLoss10ToKiv/ngtcp2",
      "Quic10MiBAtLoss10/ngtcp2", 1.2},
     {"QUIC, our client under 10% loss, from our server and from gtlsserver", "Quic10MiBAtLoss10ToKiv/kiv",
      "Quic10MiBAtLoss10ToKiv/ngtcp2"},
     {"QUIC, gtlsclient's fetch from our server", "QuicFetch/ngtcp2-to-kiv", "QuicFetch/ngtcp2"}});

}  // namespace
}  // namespace kivquic
