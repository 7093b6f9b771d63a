// Serves HTTP/2 without TLS (h2c with prior knowledge) to many clients at once, with a server's ordinary
// handler.
//
//   kiv::TKivCustomHTTPServer handler;
//   handler.OnRequest = [](kiv::TKivHTTPRequest& request, kiv::TKivHTTPResponse& response) { ... };
//   kiv::TH2Server("127.0.0.1", 8080, handler).Run();

#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <kiv/net/kivhttp2request.h>

namespace kiv {

class TEventLoop;
class TTcpServer;
class TTcpStream;

struct TH2ServerOptions {
  TH2Limits Limits;
  // Connections at once, lingering ones included; more are closed as soon as they come. The process may
  // open no more descriptors than its hard limit allows, less some to spare, whatever this says.
  size_t MaxConnections = 10'000;
  // Threads that serve connections; 0 for one for each processor. A handler runs on the thread of its
  // connection, and holds up the others of that thread while it runs.
  unsigned Threads = 0;
  // Milliseconds that one read or write may wait, which is all that a client that sends nothing is given
  // before its first frame; the connection's own deadlines bound the rest.
  int IOTimeout = 10'000;
  // Milliseconds for which what a client still sends is read and dropped after the server has closed its
  // side, so that the client reads the last frames before the connection is reset.
  int64_t Lingering = 1'000;
  // The stack of each connection, on which its handler runs. It takes memory only as deep as it is used.
  size_t StackSize = 256 << 10;
};

class TH2Server {
 public:
  // Listens at once, and raises ESocketError if it cannot. Borrows the handler, which the threads call at
  // the same time. Raises the process's limit on open descriptors as far as MaxConnections needs, and has
  // glibc give large blocks back to the system as soon as they are freed, so that the memory of bodies and
  // responses that MaxServerBufferedBytes counts is what the process really holds.
  TH2Server(std::string_view host, uint16_t port, TKivCustomHTTPServer& handler,
            TH2ServerOptions options = {});
  TH2Server(const TH2Server&) = delete;
  TH2Server& operator=(const TH2Server&) = delete;
  // Ends every connection, with GOAWAY where it waits for a frame.
  ~TH2Server();

  uint16_t Port() const;

  // Accepts and serves until Stop is called. Raises ESocketError if accepting fails for another reason than
  // a lack of descriptors or memory, which passes.
  void Run();

  // From any thread, also before Run: Run returns soon.
  void Stop();

  // Told of each connection that ends with an error, on its thread.
  std::function<void(const std::exception&)> OnConnectionError;

  // Connections being served or lingering.
  size_t ConnectionCount() const { return FConnections.load(std::memory_order_relaxed); }

 private:
  void Adopt(TTcpStream socket);
  void Serve(TTcpStream socket, TEventLoop& loop);

  TKivCustomHTTPServer& FHandler;
  const TH2ServerOptions FOptions;
  const size_t FMaxConnections;
  std::atomic<size_t> FConnections = 0;
  std::unique_ptr<TTcpServer> FListener;
  std::vector<std::unique_ptr<TEventLoop>> FLoops;
};

}  // namespace kiv
