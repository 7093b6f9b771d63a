// Writes to a TLS connection on one thread while another reads, against a server of its own on the loopback
// interface that echoes one line and closes.
//
//   tls_duplex CERTIFICATE_FILE KEY_FILE TEXT     (a certificate for localhost that is its own authority)

#include <fmt/core.h>

#include <thread>

#include <kiv/net/tlsduplexsockets.h>

namespace {

constexpr int Patience = 10'000;  // Milliseconds.
constexpr size_t MaxSize = 1 << 20;

void Echo(kiv::TTcpServer& listener, const kiv::TTlsOptions& options) try {
  auto socket = listener.Accept();
  socket->IOTimeout = Patience;
  auto stream = kiv::TTlsStream::Accept(std::move(*socket), options);
  std::string line;
  for (char c = 0; c != '\n' && line.size() < MaxSize; line += c)
    c = static_cast<char>(stream.ReadBytes(1)[0]);
  stream.WriteText(line);
  stream.Handler().Shutdown(false);
} catch (const std::exception& error) {
  fmt::print(stderr, "Server: {}\n", error.what());
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 4) throw std::runtime_error("Usage: tls_duplex CERTIFICATE_FILE KEY_FILE TEXT");
  const char* const caFile = argv[1];  // The certificate is its own authority.
  const std::string host = "localhost";
  const std::string request = std::string(argv[3]) + "\n";

  kiv::TTcpServer listener("127.0.0.1", 0);
  std::jthread server(Echo, std::ref(listener),
                      kiv::TTlsOptions{.CertificateFile = argv[1], .PrivateKeyFile = argv[2]});

  auto socket = kiv::TTcpStream::Connect("127.0.0.1", listener.Port());
  socket.IOTimeout = Patience;
  auto stream = kiv::TTlsStream::Connect(std::move(socket), host, {.CAFile = caFile});
  std::jthread writer([&] { stream.WriteText(request); });
  const std::string reply = stream.ReadToEnd(MaxSize);
  writer.join();
  stream.Handler().Shutdown(false);
  fmt::print("{}", reply);
  return reply == request ? 0 : 1;
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
