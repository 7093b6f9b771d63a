/*
 * Runs real TLS connections over the loopback interface and checks bulk transfer in both
 * directions, certificate checks, timeouts, shutdown and lost peers. The tests based on TlsHandler
 * run twice, once for each kind of socket handler, which they choose through a process-wide
 * default. Where one end has to wait for the other, one of them runs on a thread of its own; the
 * remaining tests drive both ends from a single thread and rely on calls that return by
 * themselves.
 */
#include <kiv/net/tlsduplexsockets.h>

#include <gmock/gmock.h>
#include <poll.h>

#include <cerrno>
#include <cstring>

#include "tls/tlspair.h"

namespace kiv {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

// Of an odd size, so that a lost or repeated record puts it out of step.
const TBytes& Block() {
  // Initialization of a local static is thread-safe, which matters because several threads ask for
  // the block at once.
  static const TBytes block = [] {
    TBytes bytes((1 << 20) + 1);
    // The period of 251 does not divide a full TLS record of 16384 bytes, so a missing record
    // shifts the pattern by 69 and the comparison fails.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 251);
    return bytes;
  }();
  return block;
}

TEST(DuplexTls, Moves64MiBEachWayAtOnce) {
  constexpr int Count = 64;
  const auto write = [](TTlsStream* stream) {
    for (int i = 0; i < Count; ++i) stream->WriteBuffer(Block());
  };
  const auto read = [](TTlsStream* stream) {
    TBytes buffer(Block().size());
    for (int i = 0; i < Count; ++i) {
      stream->ReadBuffer(buffer);
      EXPECT_EQ(std::memcmp(buffer.data(), Block().data(), buffer.size()), 0);
    }
  };
  auto [client, server] = TlsPair();
  // The test has two threads on each stream, one reading and one writing, so it first makes sure
  // that the duplex handler is the one in use.
  ASSERT_TRUE(dynamic_cast<TOpenSSLDuplexSocketHandler*>(&client.Handler()));
  std::future<void> tasks[] = {
      std::async(std::launch::async, write, &client), std::async(std::launch::async, write, &server),
      std::async(std::launch::async, read, &client), std::async(std::launch::async, read, &server)};
  // Waits for the task and rethrows what it threw, so a failed read or write fails the test.
  for (std::future<void>& task : tasks) task.get();
}

TEST(Tls, AClientVerifiesChainAndNameUnlessToldNotTo) {
  const auto refused = ThrowsMessage<ETlsError>(HasSubstr("certificate verify failed"));
  // The certificate chain is good here but the name is not; in the next case the name is good but
  // no authority is given.
  EXPECT_THAT([] { TlsPair("example.org"); }, refused);
  EXPECT_THAT([] { TlsPair("localhost", {}); }, refused);
  EXPECT_THROW(TlsPair(""), ETlsError);
  EXPECT_NO_THROW(TlsPair("127.0.0.1"));
  EXPECT_NO_THROW(TlsPair("example.org", {.VerifyPeer = false}));
}

// With the duplex handler, and with the plain one.
class TlsHandler : public testing::TestWithParam<bool> {
 protected:
  TlsHandler() {
    if (!GetParam()) SetDefaultTlsHandlerFactory([] { return std::make_unique<TTlsSocketHandler>(); });
  }
  // The factory outlives the test, so the duplex handler has to be put back for the tests that
  // follow.
  ~TlsHandler() override { RegisterDuplexSocketHandler(); }
};
INSTANTIATE_TEST_SUITE_P(Duplex, TlsHandler, testing::Bool());

TEST_P(TlsHandler, ATimeOutIsNotTakenForTheEnd) {
  auto [client, server] = TlsPair();
  TTlsSocketHandler& handler = client.Handler();
  client.Socket().IOTimeout = 20;
  uint8_t byte[1];
  // Recv gives 0 on a timeout, so only LastError tells that the connection is still open. Read
  // turns the same case into an exception.
  EXPECT_EQ(handler.Recv(byte), 0);
  EXPECT_EQ(handler.LastError().SocketError, EAGAIN);
  EXPECT_THROW(client.Read(byte), ETlsError);

  client.Socket().IOTimeout = 0;
  server.WriteText("late");
  // With false it doesn't wait for the client's answer, which could not come, as the client reads
  // on this same thread afterwards.
  EXPECT_TRUE(server.Handler().Shutdown(false));
  EXPECT_EQ(client.ReadToEnd(), "late");
}

TEST_P(TlsHandler, SendAndShutdownGiveUpOnASilentPeer) {
  auto [client, server] = TlsPair();
  client.Socket().IOTimeout = server.Socket().IOTimeout = 20;
  EXPECT_FALSE(client.Handler().Shutdown(true));
  EXPECT_EQ(client.Handler().LastError().SocketError, EAGAIN);

  while (server.Handler().Send(Block()) > 0) continue;
  // The client never reads, so the loop above ends once the socket buffers are full and a Send
  // times out.
  EXPECT_EQ(server.Handler().LastError().SocketError, EAGAIN);
}

TEST_P(TlsHandler, BothSidesShutDown) {
  auto pair = TlsPair();
  auto closed = std::async(std::launch::async, [&] { return pair.first.Handler().Shutdown(true); });
  EXPECT_EQ(pair.second.ReadToEnd(), "");
  // This answers the client's shutdown, so it has to come before closed.get(), which waits for
  // that answer.
  EXPECT_TRUE(pair.second.Handler().Shutdown(true));
  EXPECT_TRUE(closed.get());
  EXPECT_EQ(pair.first.Handler().Send(Block()), -1);
}

TEST_P(TlsHandler, AClientThatOnlySendsAndLeavesLosesNothing) {
  auto pair = TlsPair();
  EXPECT_FALSE(WaitForSocket(pair.first.Socket().Handle(), POLLIN, 1)) << "session tickets";
  // Closing a TCP socket with unread input can send a reset, which may destroy data still on its
  // way. The client leaves with this text unread, and the server must get all 16 blocks
  // nevertheless.
  pair.second.WriteText("never read");
  auto sent = std::async(std::launch::async, [&] {
    TTlsStream client = std::move(pair.first);
    for (int i = 0; i < 16; ++i) client.WriteBuffer(Block());
    return client.Handler().Shutdown(false);
  });
  EXPECT_EQ(pair.second.ReadToEnd().size(), 16 * Block().size());
  EXPECT_TRUE(sent.get());
}

TEST_P(TlsHandler, AVanishedPeerIsAnErrorAndNoSignal) {
  // The server's end dies with the temporary pair at the end of this statement.
  TTlsStream writer = TlsPair().first;
  while (writer.Handler().Send(Block()) > 0) continue;
  EXPECT_EQ(writer.Handler().Send(Block()), -1);

  TTlsStream reader = TlsPair().first;
  // The connection ends without a TLS closing message, which must not pass for a normal end of
  // data.
  EXPECT_THROW(reader.ReadToEnd(), ETlsError);
}

}  // namespace
}  // namespace kiv
