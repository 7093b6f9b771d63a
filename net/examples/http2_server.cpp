// Serves HTTP/2 without TLS on the loopback interface: greets, or echoes what is posted.
//
//   http2_server PORT     (port 0 takes any, and prints it)
//   curl --http2-prior-knowledge http://127.0.0.1:PORT/

#include <fmt/core.h>

#include <kiv/core/numbertext.h>
#include <kiv/net/kivhttp2server.h>

int main(int argc, char** argv) try {
  uint16_t port = 0;
  if (argc != 2 || !kiv::TryParseInt(argv[1], port)) throw std::runtime_error("Usage: http2_server PORT");

  kiv::TKivCustomHTTPServer handler;
  handler.OnRequest = [](kiv::TKivHTTPRequest& request, kiv::TKivHTTPResponse& response) {
    response.Headers.Set("Content-Type", "text/plain");
    response.Content = request.Method == "POST" ? request.Content : "Hello over HTTP/2\n";
  };
  kiv::TH2Server server("127.0.0.1", port, handler);
  server.OnConnectionError = [](const std::exception& error) { fmt::print(stderr, "{}\n", error.what()); };
  fmt::print("Listening on port {}\n", server.Port());
  std::fflush(stdout);
  server.Run();
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
