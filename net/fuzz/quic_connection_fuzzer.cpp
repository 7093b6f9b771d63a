// Drives an established pair of connections with the input. Each record is an operation byte, a length byte
// and that many bytes: frames for a packet that either side will authenticate, a raw datagram, typing on a
// new stream, or time passing. A stand-in for TLS hands out known secrets at once, so the handshake takes no
// certificates and every input reaches the frames.

#include <kivquic/connection.h>
#include <kivquic/endpoint.h>
#include <kivquic/openssl.h>

namespace {

using namespace kivquic;

// Runs a client and a server connection against each other in memory, on one simulated clock that
// counts microseconds. TPair completes the handshake in its constructor, then Apply turns each
// record into one action, and Exchange carries the datagrams that the two sides have produced. No
// socket, thread or real time is involved, so an input replays the same way.
constexpr uint64_t Ms = 1000;

// Both sides compute the same value on their own. The client's secret at a level is filled with
// level * 2 + 2 and the server's with level * 2 + 1, so no two levels or directions share one.
TBytes Secret(TQuicEncryptionLevel level, bool fromClient) {
  return TBytes(32, static_cast<uint8_t>(level * 2 + fromClient + 1));
}

// Each side's CRYPTO data is only its transport parameters, then one byte to finish.
class TInstantTls final : public IQuicTls {
 public:
  explicit TInstantTls(bool isServer) : FIsServer(isServer) {}

  void Start(IQuicTlsEvents& events, TByteSpan params) override {
    FEvents = &events;
    // The server sends its parameters only once the client's have arrived, so they are kept until
    // then.
    FParams = QuicBytesOf(params);
    if (!FIsServer) events.TlsSendCrypto(qelInitial, params);
  }

  void ProvideData(TQuicEncryptionLevel level, TByteSpan bytes) override {
    if (FComplete || bytes.empty()) return;
    // The first Initial data is taken as the peer's complete parameters. The client gets here on
    // the server's reply, the server on the client's opening.
    if (level == qelInitial && !FHelloDone) {
      FHelloDone = true;
      FEvents->TlsPeerTransportParams(bytes);
      Install(qelHandshake);
      if (FIsServer) {
        // The keys for a level are installed before anything is sent at it. The server thus has
        // its 1-RTT keys before the client's last byte arrives.
        FEvents->TlsSendCrypto(qelInitial, FParams);
        FEvents->TlsSendCrypto(qelHandshake, TBytes{1});
        Install(qelApplication);
      }
    } else if (level == qelHandshake && FHelloDone) {
      if (!FIsServer) {
        Install(qelApplication);
        FEvents->TlsSendCrypto(qelHandshake, TBytes{2});
      }
      // The client completes on the server's byte 1, after queueing its own 2, and the server
      // completes on that 2.
      FComplete = true;
    }
  }

  bool IsComplete() const override { return FComplete; }
  std::string NegotiatedAlpn() const override { return "h3"; }
  bool Resume(TByteSpan, TBytes&) override { return false; }
  bool EarlyDataAccepted() const override { return false; }

 private:
  void Install(TQuicEncryptionLevel level) {
    // True marks the secret for sending: a client passes the client's secret here and the server's
    // below, and a server the reverse.
    FEvents->TlsSecret(level, true, qcsAes128Gcm, Secret(level, !FIsServer));
    FEvents->TlsSecret(level, false, qcsAes128Gcm, Secret(level, FIsServer));
  }

  const bool FIsServer;
  IQuicTlsEvents* FEvents = nullptr;
  TBytes FParams;
  bool FHelloDone = false;
  bool FComplete = false;
};

// An application that reads whatever arrives, and takes every stream that the peer opens.
class TReader final : public IQuicConnectionEvents {
  void QuicHandshakeComplete(TQuicConnection&) override {}
  void QuicStreamData(TQuicConnection& connection, uint64_t streamId) override {
    uint8_t buffer[4096];
    while (connection.ReadStream(streamId, buffer) != 0) continue;
    uint64_t errorCode = 0;
    connection.StreamReset(streamId, errorCode);
    for (uint64_t id = 0; connection.AcceptStream(id);) continue;
  }
  void QuicConnectionClosed(TQuicConnection&) override {}
  void QuicSessionTicket(TQuicConnection&, TByteSpan) override {}
};

TQuicOpenSSLCipherFactory Ciphers;

struct TSide {
  explicit TSide(bool isServer) : Tls(isServer) {}
  // The connection keeps pointers into this object, so a TSide must stay in place. `Conn` is
  // declared last and therefore destroyed before what it points to.
  TQuicConnectionConfig Config() { return {&Tls, &Ciphers, QuicDefaultEndpointParams(), &Events, {}}; }

  TInstantTls Tls;
  TReader Events;
  std::unique_ptr<TQuicConnection> Conn;
};

// A 1-RTT packet from the sender, under its next number, with any payload.
TBytes Forge(TQuicConnection& sender, TByteSpan payload) {
  TQuicSpace& space = sender.GetSpace(qelApplication);
  TQuicWriter writer;
  // Taking the number from the sender's own counter keeps it fresh for the receiver, and the
  // sender's later packets won't repeat it.
  const uint64_t number = space.NextPn++;
  const size_t pnOffset = QuicWriteShortHeader(writer, sender.PeerCid(), false, number, 4);
  writer.WriteBytes(payload);
  // Room for the authentication tag, which must be there before the packet is protected.
  writer.WriteZeros(QuicTagLength);
  QuicProtectPacket(*space.WriteKeys, number, writer.Buf, pnOffset, 4);
  return writer.Buf;
}

class TPair {
 public:
  TPair() {
    FClient.Conn = TQuicConnection::CreateClient(FClient.Config(), FNow);
    TBytes first;
    FClient.Conn->NextDatagram(FNow, first);
    TQuicPacketHeader header;
    QuicParseHeader(first, QuicLocalCidLength, header);
    // Initial keys derive from the connection ID that the client chose, so the server needs it
    // from the first header before it can read that same datagram.
    FServer.Conn = TQuicConnection::CreateServer(FServer.Config(), header.DestCid, FNow);
    FServer.Conn->ReceiveDatagram(first, FNow);
    for (int round = 0; round < 8; ++round) Exchange();
  }

  bool Established() const {
    return FClient.Conn->State() == qcsEstablished && FServer.Conn->State() == qcsEstablished;
  }

  void Apply(uint8_t operation, TByteSpan bytes) {
    TQuicConnection& client = *FClient.Conn;
    TQuicConnection& server = *FServer.Conn;
    switch (operation % 7) {
      case 0:
        // Forge dereferences the write keys, so it is skipped when there are none.
        if (client.GetSpace(qelApplication).WriteKeys) server.ReceiveDatagram(Forge(client, bytes), FNow);
        break;
      case 1:
        if (server.GetSpace(qelApplication).WriteKeys) client.ReceiveDatagram(Forge(server, bytes), FNow);
        break;
      case 2:
        server.ReceiveDatagram(bytes, FNow);
        break;
      case 3:
        client.ReceiveDatagram(bytes, FNow);
        break;
      case 4:
        // Higher bits of the operation byte serve as flags. 4, 11, 18 and 25 all leave 4 after the
        // modulo, with neither bit, bit 8, bit 16 or both set.
        if (uint64_t id = 0; client.OpenStream(operation & 8, id))
          client.WriteStream(id, bytes, operation & 16);
        break;
      case 5:
        // A byte of 255 advances the clock by 2.55 seconds and a zero leaves it alone; an empty
        // record counts as 10 ms.
        FNow += (bytes.empty() ? 1 : bytes[0]) * 10 * Ms;
        for (TQuicConnection* connection : {&client, &server}) {
          if (connection->NextTimeout() <= FNow) connection->HandleTimeout(FNow);
        }
        break;
      default:
        Exchange();
    }
  }

  void Exchange() {
    Transmit(*FClient.Conn, *FServer.Conn);
    Transmit(*FServer.Conn, *FClient.Conn);
  }

 private:
  void Transmit(TQuicConnection& sender, TQuicConnection& receiver) {
    for (TBytes datagram; sender.NextDatagram(FNow, datagram);) receiver.ReceiveDatagram(datagram, FNow);
  }

  uint64_t FNow = 1000 * Ms;
  TSide FClient{false};
  TSide FServer{true};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TPair pair;
  // No input has been used yet, so a failure here lies in the setup or the handshake itself.
  if (!pair.Established()) __builtin_trap();
  for (TByteSpan input(data, size); input.size() >= 2;) {
    // A length beyond the end is cut to what is left: with 200 announced and 3 bytes remaining, it
    // is 3. Each record uses up at least its two leading bytes, so the loop ends, and a single
    // leftover byte is ignored.
    const size_t length = std::min<size_t>(input[1], input.size() - 2);
    pair.Apply(input[0], input.subspan(2, length));
    input = input.subspan(2 + length);
  }
  pair.Exchange();
  return 0;
}
