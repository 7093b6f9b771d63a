/*
 * Connects servers and clients over loopback within one process. Each server asks for port 0, so
 * the system picks a free port, and clients learn it from Port().
 */
#include <kiv/socket/tcp.h>

#include <gmock/gmock.h>

#include <future>

namespace kiv {
namespace {

using testing::Property;
using testing::Throws;

auto FailsWith(int code) { return Throws<ESocketError>(Property(&ESocketError::Code, code)); }

TEST(Tcp, CarriesMoreThanTheBuffersHold) {
  TTcpServer server("127.0.0.1", 0);
  const std::string message(8 << 20, 'x');
  // The stream is a temporary that ends with this statement, which lets ReadToEnd see the end of
  // the data.
  auto sender = std::async([&] { TTcpStream::Connect("localhost", server.Port()).WriteText(message); });
  EXPECT_TRUE(server.Accept()->ReadToEnd() == message);
  sender.get();
}

TEST(Tcp, FailuresAreErrorsAndNeverSignals) {
  TTcpServer server("127.0.0.1", 0);
  EXPECT_THAT([&] { TTcpServer("127.0.0.1", server.Port()); }, FailsWith(EADDRINUSE));

  TTcpStream client = TTcpStream::Connect("127.0.0.1", server.Port());
  client.IOTimeout = 10;
  EXPECT_THAT([&] { client.ReadBytes(1); }, FailsWith(ETIMEDOUT));

  server.Accept().reset();
  client.IOTimeout = 0;
  // The first writes can still succeed, since the kernel merely buffers them, hence the loop.
  EXPECT_THROW(for (;;) client.WriteText("nobody listens"), ESocketError);
}

TEST(Tcp, StopEndsAWaitingAccept) {
  TTcpServer server("127.0.0.1", 0);
  auto accepted = std::async([&] { return server.Accept().has_value(); });
  server.Stop();
  EXPECT_FALSE(accepted.get());
}

}  // namespace
}  // namespace kiv
