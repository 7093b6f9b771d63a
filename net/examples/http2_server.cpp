// Serves HTTP/2 without TLS on the loopback interface: greets, or echoes what is posted.
//
//   http2_server PORT     (port 0 takes any, and prints it)
//   curl --http2-prior-knowledge http://127.0.0.1:PORT/

#include <fmt/core.h>

#include <semaphore>
#include <thread>

#include <kiv/core/numbertext.h>
#include <kiv/net/kivhttp2request.h>
#include <kiv/socket/tcp.h>

namespace {

constexpr int Patience = 60'000;  // Milliseconds.

// Connections served at once, each on a thread of its own. More wait in the queue of the listening socket.
constexpr int MaxConnections = 64;
std::counting_semaphore<MaxConnections> FreeSlots(MaxConnections);

void Serve(kiv::TTcpStream socket) try {
  socket.IOTimeout = Patience;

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
