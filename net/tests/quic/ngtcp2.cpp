/*
 * The server side picks a free port, starts the program on it and returns from the constructor
 * only once it answers a probe. The client side only builds a command, which the caller runs.
 */
#include "quic/ngtcp2.h"

#include <kivquic/buffers.h>

#include "quic/endpoint/socket.h"
#include "quic/fixtures.h"

namespace kivquic {
namespace {

using kiv::test::TCommand;

const char* const Loopback = "127.0.0.1";

// Options go right after the program name, before the positional arguments, so the command must
// not be empty.
TCommand With(TCommand command, const TCommand& options) {
  command.insert(command.begin() + 1, options.begin(), options.end());
  return command;
}

// A server answers a version that it does not know without keeping any state.
void WaitUntilListening(uint16_t port) {
  constexpr int Interval = 10;
  TBytes probe = QuicHexToBytes("c0 0a0a0a0a 08 0102030405060708 00");
  probe.resize(QuicDatagramSize);
  TQuicSocket socket(TQuicAddress(Loopback, 0));
  for (int waited = 0; waited < Patience; waited += Interval) {
    // Sent again in each round, because a probe that comes before the server has bound its port is
    // lost.
    socket.SendDatagram(TQuicAddress(Loopback, port), probe);
    if (socket.WaitReadable(Interval)) return;
  }
  throw kiv::EError("gtlsserver does not answer");
}

}  // namespace

// The temporary socket finds a free port and releases it before the process starts. FPort is
// declared first, so the command can use it.
TPeerServer::TPeerServer(const TCommand& options)
    : FPort(TQuicSocket(TQuicAddress(Loopback, 0)).Port()),
      FProcess(With({"/usr/sbin/gtlsserver", "--quiet", Loopback, std::to_string(FPort),
                     ServerTls().PrivateKeyFile, ServerTls().CertificateFile},
                    options)) {
  WaitUntilListening(FPort);
}

TCommand PeerClientCommand(uint16_t port, const std::string& path, const TCommand& options) {
  return With({"gtlsclient", "--quiet", "--handshake-timeout=60s", "--exit-on-all-streams-close", Loopback,
               std::to_string(port), "https://localhost" + path},
              options);
}

}  // namespace kivquic
