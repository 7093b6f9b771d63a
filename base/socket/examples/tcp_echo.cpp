// Echoes a message over a TCP connection on the loopback interface: a thread serves, main is the client.
//
//   tcp_echo [MESSAGE]

#include <sys/socket.h>

#include <fmt/core.h>

#include <string>
#include <thread>

#include <kiv/core/scopeexit.h>
#include <kiv/socket/tcp.h>

namespace {

// Sends back what one client says, once it has closed its side.
void Serve(kiv::TTcpServer& server) try {
  std::optional<kiv::TTcpStream> client = server.Accept();
  if (!client) return;
  client->IOTimeout = 5000;
  client->WriteText(client->ReadToEnd(64 << 10));
} catch (const std::exception& error) {
  fmt::print(stderr, "server: {}\n", error.what());
}

}  // namespace

int main(int argc, char** argv) try {
  const std::string message = argc > 1 ? argv[1] : "Hello over TCP";

  kiv::TTcpServer server("127.0.0.1", 0);
  std::jthread serving([&server] { Serve(server); });
  const kiv::TScopeExit stop([&server] { server.Stop(); });  // Before the thread is joined.

  kiv::TTcpStream connection = kiv::TTcpStream::Connect("127.0.0.1", server.Port(), 5000);
  connection.IOTimeout = 5000;
  connection.WriteText(message);
  ::shutdown(connection.Handle(), SHUT_WR);  // The end of the message.
  fmt::print("{}\n", connection.ReadToEnd(64 << 10));
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
