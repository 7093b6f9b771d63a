// Serves HTTP/2 without TLS on the loopback interface: greets, or echoes what is posted.
//
//   http2_server PORT     (port 0 takes any, and prints it)
//   curl --http2-prior-knowledge http://127.0.0.1:PORT/

#include <fmt/core.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <semaphore>
#include <thread>

#include <kiv/core/numbertext.h>
#include <kiv/core/ticks.h>
#include <kiv/net/kivhttp2request.h>
#include <kiv/socket/tcp.h>

namespace {

// Milliseconds that a client may keep the server waiting in one read or write, which is all that a silent
// one is given; the connection bounds the rest.
constexpr int Patience = 10'000;
constexpr int64_t Lingering = 1'000;  // Milliseconds.

// Connections served at once, each on a thread of its own. More are closed at once: a client that waited
// behind held ones would wait for as long as they are held.
constexpr int MaxConnections = 1'024;
std::counting_semaphore<MaxConnections> FreeSlots(MaxConnections);

// So many sockets need more descriptors than some systems allow by default.
void AllowDescriptors() {
  constexpr rlim_t Needed = MaxConnections + 64;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < Needed) {
    limit.rlim_cur = std::min(Needed, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// Bodies and responses are large buffers, freed on many threads. Left to itself, glibc soon serves buffers of
// that size from its arenas and keeps them after they are freed, so that the process grows to about twice
// what MaxServerBufferedBytes counts; with a fixed threshold, it maps each one apart and gives it back when
// freed.
void ReturnLargeBuffers() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 256 << 10);
#endif
}

// Closing a socket with input unread makes the system send a reset, which can overtake the GOAWAY that the
// client has not read yet. So the client is told that no more comes, and what it still sends is read for a
// while.
void CloseGently(kiv::TTcpStream& socket) try {
  shutdown(socket.Handle(), SHUT_WR);
  const int64_t end = kiv::TickMilliseconds() + Lingering;
  uint8_t scratch[16 << 10];
  for (int64_t now = kiv::TickMilliseconds(); now < end; now = kiv::TickMilliseconds()) {
    socket.IOTimeout = static_cast<int>(end - now);
    if (socket.Read(scratch) == 0) return;
  }
} catch (const kiv::ESocketError&) {  // It closes all the same.
}

void Serve(kiv::TTcpStream socket) {
  socket.IOTimeout = Patience;
  try {
    kiv::TKivCustomHTTPServer server;
    server.OnRequest = [](kiv::TKivHTTPRequest& request, kiv::TKivHTTPResponse& response) {
      response.Headers.Set("Content-Type", "text/plain");
      response.Content = request.Method == "POST" ? request.Content : "Hello over HTTP/2\n";
    };
    kiv::TH2Connection connection(socket);
    connection.WaitForInput = [&socket](int milliseconds) {
      return kiv::WaitForSocket(socket.Handle(), POLLIN, milliseconds);
    };
    kiv::TH2Dispatcher(server).Serve(connection);
  } catch (const std::exception& error) {
    fmt::print(stderr, "{}\n", error.what());
  }
  CloseGently(socket);
}

}  // namespace

int main(int argc, char** argv) try {
  uint16_t port = 0;
  if (argc != 2 || !kiv::TryParseInt(argv[1], port)) throw std::runtime_error("Usage: http2_server PORT");

  AllowDescriptors();
  ReturnLargeBuffers();
  kiv::TTcpServer listener("127.0.0.1", port);
  fmt::print("Listening on port {}\n", listener.Port());
  std::fflush(stdout);
  while (auto socket = listener.Accept()) {
    if (!FreeSlots.try_acquire()) continue;
    std::thread([socket = std::move(*socket)]() mutable {
      Serve(std::move(socket));
      FreeSlots.release();
    }).detach();
  }
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
