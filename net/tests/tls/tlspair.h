/*
 * Gives tests two connected streams in one process, either plain TCP or TLS with the shared test
 * certificates.
 */
#pragma once

#include <future>

#include <kiv/net/tlssockets.h>
#include <kiv/test/certificates.h>

namespace kiv {

inline TTlsOptions ServerOptions() {
  const test::TCertificates& files = test::TCertificates::Shared();
  return {.CertificateFile = files.ChainFile(), .PrivateKeyFile = files.KeyFile()};
}

inline TTlsOptions ClientOptions() { return {.CAFile = test::TCertificates::Shared().AuthorityFile()}; }

// The two ends of a connection over the loopback interface, the client's first.
inline std::pair<TTcpStream, TTcpStream> TcpPair() {
  // Port 0 lets the system pick a free one. Connect can finish before Accept is called because the
  // system queues the connection.
  TTcpServer listener("127.0.0.1", 0);
  return {TTcpStream::Connect("127.0.0.1", listener.Port()), *listener.Accept()};
}

inline std::pair<TTlsStream, TTlsStream> TlsPair(const std::string& host = "localhost",
                                                 const TTlsOptions& options = ClientOptions()) {
  auto sockets = TcpPair();
  // A handshake needs both ends to take part, so the server's runs on its own thread. If Connect
  // throws, the future's destructor still waits for that thread.
  auto server =
      std::async(std::launch::async, TTlsStream::Accept, std::move(sockets.second), ServerOptions());
  return {TTlsStream::Connect(std::move(sockets.first), host, options), server.get()};
}

}  // namespace kiv
