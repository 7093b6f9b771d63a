// Serves HTTP/2 without TLS on the loopback interface: greets, or echoes what is posted.
//
//   http2_server PORT     (port 0 takes any, and prints it)
//   curl --http2-prior-knowledge http://127.0.0.1:PORT/

#include <fmt/core.h>
#include <sys/socket.h>

#include <semaphore>
#include <thread>

#include <kiv/core/numbertext.h>
#include <kiv/core/ticks.h>
#include <kiv/net/kivhttp2request.h>
#include <kiv/socket/tcp.h>

namespace {

constexpr int Patience = 60'000;      // Milliseconds.
constexpr int64_t Lingering = 1'000;  // Milliseconds.

// Connections served at once, each on a thread of its own. More wait in the queue of the listening socket.
constexpr int MaxConnections = 64;
std::counting_semaphore<MaxConnections> FreeSlots(MaxConnections);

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

  kiv::TTcpServer listener("127.0.0.1", port);
  fmt::print("Listening on port {}\n", listener.Port());
  std::fflush(stdout);
  for (FreeSlots.acquire(); auto socket = listener.Accept(); FreeSlots.acquire()) {
    std::thread([socket = std::move(*socket)]() mutable {
      Serve(std::move(socket));
      FreeSlots.release();
    }).detach();
  }
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
