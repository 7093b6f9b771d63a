// One direction of a TLS connection over the loopback interface, without its handshake.

#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <thread>

#include <kiv/crypto/tlscontext.h>
#include <kiv/net/tlsduplexsockets.h>
#include <kiv/test/bench.h>

#include "tls/tlspair.h"

namespace kiv {
namespace {

// Sends 256 MiB from server to client, once through the library's TLS streams and once through
// OpenSSL on blocking sockets. TPlainStream gives OpenSSL the same stream interface, so one
// Transfer loop drives both, and the handshakes are over before it starts.
constexpr size_t TransferSize = 256 << 20;
constexpr size_t BlockSize = 256 << 10;

// OpenSSL by itself, on a blocking socket.
class TPlainStream : public TStream {
 public:
  // The context may go at the end of the constructor, because the session holds a reference of its
  // own. The socket is only borrowed and must outlive the stream.
  TPlainStream(const TTcpStream& socket, bool isServer) {
    const TSslContext context(FSsl.SSL_CTX_new(FSsl.TLS_method()));
    UseCertificateChain(context.get(), {}, ServerOptions().CertificateFile);
    UsePrivateKey(context.get(), {}, ServerOptions().PrivateKeyFile);
    FSession.reset(FSsl.SSL_new(context.get()));
    // Clears O_NONBLOCK. Otherwise a read without data would fail at once, and Read would report
    // it as 0.
    fcntl(socket.Handle(), F_SETFL, 0);
    // Each set0 call takes over one reference, hence a BIO for each direction.
    FSsl.SSL_set0_rbio(FSession.get(), FSsl.BIO_new_socket(socket.Handle(), BIO_NOCLOSE));
    FSsl.SSL_set0_wbio(FSession.get(), FSsl.BIO_new_socket(socket.Handle(), BIO_NOCLOSE));
    (isServer ? FSsl.SSL_set_accept_state : FSsl.SSL_set_connect_state)(FSession.get());
  }

  void Handshake() { FSsl.SSL_do_handshake(FSession.get()); }

  size_t Read(std::span<uint8_t> buffer) override {
    return std::max(FSsl.SSL_read(FSession.get(), buffer.data(), static_cast<int>(buffer.size())), 0);
  }
  size_t Write(TByteSpan bytes) override {
    return std::max(FSsl.SSL_write(FSession.get(), bytes.data(), static_cast<int>(bytes.size())), 0);
  }

 private:
  const TOpenSSL& FSsl = OpenSSL();
  TSsl FSession;
};

void Transfer(benchmark::State& state, TStream& from, TStream& to) {
  for (auto _ : state) {
    // The socket's buffers can't hold 256 MiB, so writing and reading must overlap. Both loops
    // count 1024 full blocks.
    const std::jthread writer([&] {
      const TBytes block(BlockSize);
      for (size_t sent = 0; sent < TransferSize; sent += BlockSize) from.WriteBuffer(block);
    });
    TBytes block(BlockSize);
    for (size_t received = 0; received < TransferSize; received += BlockSize) to.ReadBuffer(block);
  }
  state.SetBytesProcessed(state.iterations() * TransferSize);
}

void KivTransfer(benchmark::State& state) {
  auto [client, server] = TlsPair();
  Transfer(state, server, client);
}

void PeerTransfer(benchmark::State& state) {
  const auto sockets = TcpPair();
  TPlainStream client(sockets.first, false), server(sockets.second, true);
  std::jthread accepting([&] { server.Handshake(); });
  client.Handshake();
  // The client can finish its handshake before the server has, so the server's session must be
  // done here before Transfer writes to it.
  accepting.join();
  Transfer(state, server, client);
}

BENCHMARK(KivTransfer)->Name("Tls256MiB/kiv")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(PeerTransfer)
    ->Name("Tls256MiB/openssl")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(8);

// At least 80% of the plain socket's throughput.
[[maybe_unused]] const bool Targets =
    test::Compare({{"TLS duplex, 256 MiB", "Tls256MiB/kiv", "Tls256MiB/openssl", 1.25}});

}  // namespace
}  // namespace kiv
