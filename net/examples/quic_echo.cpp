// Sends a text over QUIC and gets it back.
//
//   quic_echo server HOST PORT CERTIFICATE_FILE KEY_FILE     (port 0 takes any, and prints it)
//   quic_echo client HOST PORT SERVER_NAME CA_FILE TEXT

#include <fmt/core.h>

#include <kiv/core/numbertext.h>
#include <kivquic/endpoint.h>

namespace {

constexpr int Patience = 30'000;  // Milliseconds.
constexpr size_t MaxTextSize = 1 << 20;

// A stream that fails ends alone: its sending half is reset too, with the client's code if the client reset
// it.
void EchoStream(const kivquic::TQuicEndpointConnection& connection, kivquic::TQuicStreamAdapter& stream) try {
  stream.WriteText(stream.ReadToEnd(MaxTextSize));
  stream.Finish();
} catch (const std::exception& error) {
  fmt::print(stderr, "{}: {}\n", connection.PeerAddress().Host(), error.what());
  const auto* failure = dynamic_cast<const kivquic::EQuicStreamError*>(&error);
  stream.Reset(failure ? failure->ErrorCode : 0);
}

void Echo(std::unique_ptr<kivquic::TQuicEndpointConnection> connection) {
  while (const auto stream = connection->AcceptStream(Patience)) EchoStream(*connection, *stream);
}

[[noreturn]] void Serve(const char* host, uint16_t port, const char* certificateFile, const char* keyFile) {
  kivquic::TQuicServer server(
      {.Alpn = {"echo"}, .CertificateFile = certificateFile, .PrivateKeyFile = keyFile});
  server.Listen(host, port);
  fmt::print("Listening on port {}\n", server.Port());
  std::fflush(stdout);
  for (;;) {
    if (auto connection = server.Accept(Patience)) std::thread(Echo, std::move(connection)).detach();
  }
}

void Ask(const char* host, uint16_t port, const char* serverName, const char* caFile, const char* text) {
  kivquic::TQuicClient client({.Alpn = {"echo"}, .ServerName = serverName, .CAFile = caFile});
  kivquic::TQuicEndpointConnection* connection = client.Connect(host, port, Patience);
  if (!connection) throw std::runtime_error("The handshake failed");

  const auto stream = connection->OpenStream();
  if (!stream) throw std::runtime_error("The server allows no stream");
  stream->WriteText(text);
  stream->Finish();
  fmt::print("{}\n", stream->ReadToEnd(MaxTextSize));
}

}  // namespace

int main(int argc, char** argv) try {
  const std::string_view role = argc > 1 ? argv[1] : "";
  uint16_t port = 0;
  const bool valid =
      ((role == "server" && argc == 6) || (role == "client" && argc == 7)) && kiv::TryParseInt(argv[3], port);
  if (!valid) {
    throw std::runtime_error(
        "Usage: quic_echo server HOST PORT CERTIFICATE_FILE KEY_FILE\n"
        "       quic_echo client HOST PORT SERVER_NAME CA_FILE TEXT");
  }
  if (role == "server") Serve(argv[2], port, argv[4], argv[5]);
  Ask(argv[2], port, argv[4], argv[5], argv[6]);
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
