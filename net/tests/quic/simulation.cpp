/*
 * Each step lets both connections put their datagrams on the link, moves the clock to the next
 * arrival or timeout, and then delivers or fires what is due. No real time passes, and the seeded
 * generator decides losses, copies and delays, so a run can be repeated. Peers own their TLS
 * session and connection and record what the application would see. Start must come before any
 * run, because the client has to exist, while the server is created by the first datagram that
 * reaches it. Forged packets use a live connection's own keys and numbers.
 */
#include "quic/simulation.h"

namespace kivquic {
namespace {

TQuicOpenSSLCipherFactory Ciphers;

// A real session, whose report of the peer's transport parameters can be changed or held back.
class TFilteredTls final : public IQuicTls, private IQuicTlsEvents {
 public:
  // The peer's context must exist by now, which Config sees to.
  explicit TFilteredTls(TSimulatedPeer& peer) : FPeer(peer), FTls(*peer.Context) {}

  void Start(IQuicTlsEvents& events, TByteSpan params) override {
    // Set before the inner session starts, since its callbacks come to this object and are passed
    // on through this pointer.
    FEvents = &events;
    FTls.Start(*this, params);
  }
  void ProvideData(TQuicEncryptionLevel level, TByteSpan bytes) override { FTls.ProvideData(level, bytes); }
  bool IsComplete() const override { return FTls.IsComplete(); }
  std::string NegotiatedAlpn() const override { return FTls.NegotiatedAlpn(); }
  bool Resume(TByteSpan ticket, TBytes& params) override { return FTls.Resume(ticket, params); }
  bool EarlyDataAccepted() const override { return FTls.EarlyDataAccepted(); }

 private:
  void TlsPeerTransportParams(TByteSpan bytes) override {
    std::optional params = QuicDecodeTransportParams(bytes, true);
    // The callback may edit the parameters or reset the optional. In the latter case the
    // connection is never told of them.
    FPeer.ChangePeerParams(params);
    if (params) FEvents->TlsPeerTransportParams(QuicEncodeTransportParams(*params));
  }
  void TlsSendCrypto(TQuicEncryptionLevel level, TByteSpan bytes) override {
    FEvents->TlsSendCrypto(level, bytes);
  }
  void TlsSecret(TQuicEncryptionLevel level, bool isWrite, TQuicCipherSuite suite,
                 TByteSpan secret) override {
    FEvents->TlsSecret(level, isWrite, suite, secret);
  }
  void TlsAlert(uint8_t alert) override { FEvents->TlsAlert(alert); }
  // Early secrets and tickets go no further, so a peer with this filter neither uses early data
  // nor stores a ticket.
  void TlsEarlySecret(bool, TQuicCipherSuite, TByteSpan) override {}
  void TlsSessionTicket(TByteSpan) override {}

  TSimulatedPeer& FPeer;
  TQuicOpenSSLTLS FTls;
  IQuicTlsEvents* FEvents = nullptr;
};

// A datagram can hold several packets back to back, so each one's end leads to the next. The walk
// stops at the first header that does not parse.
bool Carries(TByteSpan datagram, TQuicPacketType type) {
  for (TQuicPacketHeader header; !datagram.empty() && QuicParseHeader(datagram, QuicLocalCidLength, header);
       datagram = datagram.subspan(header.PacketEnd)) {
    if (header.PacketType == type) return true;
  }
  return false;
}

}  // namespace

TBytes Forge(TQuicConnection& sender, TByteSpan payload, TQuicEncryptionLevel level) {
  TQuicSpace& space = sender.GetSpace(level);
  // Takes the number from the connection itself, so that its own later packets do not reuse it.
  const uint64_t number = space.NextPn++;
  TQuicWriter writer;
  const size_t pnOffset =
      level == qelApplication
          ? QuicWriteShortHeader(writer, sender.PeerCid(), false, number, 4)
          : QuicWriteLongHeader(writer, qptInitial, sender.PeerCid(), sender.LocalCids()[0].Cid, {}, number,
                                4, payload.size() + QuicTagLength);
  writer.WriteBytes(payload);
  // Room for the tag, which protection writes in place.
  writer.WriteZeros(QuicTagLength);
  QuicProtectPacket(*space.WriteKeys, number, writer.Buf, pnOffset, 4);
  // The padding comes after protection and lies outside the packet's length, so it only fills up
  // the datagram.
  if (level == qelInitial) writer.Buf.resize(std::max(writer.Len(), QuicDatagramSize));
  return writer.Buf;
}

std::vector<TBytes> ForgeCryptoFlood(TQuicConnection& client) {
  const TBytes junk(1000);
  const uint64_t start = client.GetSpace(qelInitial).CryptoSend.EndOffset();
  std::vector<TBytes> datagrams;
  // The bound is inclusive, so the last piece passes the limit. A limit of 4096 would take five
  // pieces, 5000 bytes in all.
  for (uint64_t sent = 0; sent <= QuicMaxCryptoBuffer; sent += junk.size()) {
    TQuicWriter payload;
    QuicEncodeFrame(payload, {.FrameType = qftCrypto, .Offset = start + sent, .Data = junk});
    datagrams.push_back(Forge(client, payload.Buf, qelInitial));
  }
  return datagrams;
}

TQuicConnectionConfig TSimulatedPeer::Config(bool isServer) {
  // Made once and kept for later connections, so a ticket from an earlier one can still be
  // resumed. Changes to Tls after that have no effect.
  if (!Context) Context = std::make_shared<TQuicOpenSSLContext>(isServer, Tls);
  if (ChangePeerParams) {
    Session = std::make_unique<TFilteredTls>(*this);
  } else {
    Session = std::make_unique<TQuicOpenSSLTLS>(*Context);
  }
  // The connection gets a plain pointer to the session. Session is declared before Conn and is
  // therefore destroyed after it.
  return {Session.get(), &Ciphers, Params, this, Ticket};
}

uint64_t TSimulatedPeer::Send(std::string_view text, bool fin) {
  uint64_t id = 0;
  EXPECT_TRUE(Conn->OpenStream(true, id) && Conn->WriteStream(id, kiv::AsBytes(text), fin));
  return id;
}

void TSimulatedPeer::QuicStreamData(TQuicConnection& connection, uint64_t streamId) {
  // Noted even when the application does not read. Unread data stays in the connection, which lets
  // a test hold back flow control credit.
  if (connection.StreamIsEarly(streamId)) Early.insert(streamId);
  if (!Reads) return;
  uint8_t buffer[4096];
  while (const size_t count = connection.ReadStream(streamId, buffer))
    Received[streamId] += kiv::AsText({buffer, count});
  if (connection.StreamFinished(streamId)) Finished.insert(streamId);
}

void TSimulation::Start() { Client.Conn = TQuicConnection::CreateClient(Client.Config(false), Now); }

bool TSimulation::Connect() {
  Start();
  RunFor(Seconds);
  // The order matters: the server's connection may not exist, but it must once the client is
  // established.
  return Client->State() == qcsEstablished && Server->State() == qcsEstablished;
}

void TSimulation::RunFor(uint64_t duration) {
  const uint64_t end = Now + duration;
  RunUntil([] { return false; }, duration);
  // RunUntil leaves the clock at the last event, so the quiet rest of the time is added here.
  Now = end;
}

bool TSimulation::RunUntil(const std::function<bool()>& done, uint64_t duration) {
  for (const uint64_t end = Now + duration; !done();) {
    Transmit(Client, Server);
    Transmit(Server, Client);
    if (NextEvent() > end) return false;
    // A timeout may already be overdue, and the clock must not go back for it.
    Now = std::max(Now, NextEvent());

    if (!FInFlight.empty() && FInFlight.begin()->first <= Now) {
      // One datagram per round. Others due at the same time follow in the next rounds, with the
      // clock unmoved.
      const auto arrival = FInFlight.extract(FInFlight.begin());
      Deliver(*arrival.mapped().first, arrival.mapped().second);
    }
    for (TQuicConnection* connection : {Client.Conn.get(), Server.Conn.get()}) {
      if (connection && connection->NextTimeout() <= Now) connection->HandleTimeout(Now);
    }
  }
  return true;
}

uint64_t TSimulation::NextEvent() const {
  return std::min({FInFlight.empty() ? QuicNever : FInFlight.begin()->first, Client.Conn->NextTimeout(),
                   Server.Conn ? Server.Conn->NextTimeout() : QuicNever});
}

void TSimulation::Transmit(TSimulatedPeer& sender, TSimulatedPeer& receiver) {
  for (TBytes datagram; sender.Conn && sender->NextDatagram(Now, datagram);) {
    // Sizes are counted before the link drops or copies anything, since the limits below apply to
    // what was sent.
    sender.BytesSent += datagram.size();
    sender.DatagramSizes.push_back(datagram.size());
    const bool mustBeFull = !sender->IsServer() && Carries(datagram, qptInitial);
    EXPECT_GE(datagram.size(), mustBeFull ? QuicDatagramSize : 1);
    EXPECT_LE(datagram.size(), QuicDatagramSize);
    // Until the client's address is validated, a server may send three times what it received:
    // 3600 bytes after one datagram of 1200.
    EXPECT_TRUE(FClientValidated || Server.BytesSent <= 3 * Server.BytesReceived);

    // Each copy draws its own loss and delay, so one may survive the other, and jitter can change
    // the order of arrival.
    for (int copies = Random() % 100 < DuplicatePercent ? 2 : 1; copies > 0; --copies) {
      if (Random() % 100 >= LossPercent)
        FInFlight.insert({Now + Delay + Random() % (Jitter + 1), {&receiver, datagram}});
    }
  }
}

void TSimulation::Deliver(TSimulatedPeer& receiver, const TBytes& datagram) {
  if (TQuicPacketHeader header; !receiver.Conn && QuicParseHeader(datagram, QuicLocalCidLength, header)) {
    receiver.Conn = TQuicConnection::CreateServer(receiver.Config(true), header.DestCid, Now);
  }
  // A Handshake packet from the client shows that it received the server's Initial, which
  // validates its address and lifts the sending limit.
  FClientValidated |= &receiver == &Server && Carries(datagram, qptHandshake);
  receiver.BytesReceived += datagram.size();
  receiver->ReceiveDatagram(datagram, Now);
}

}  // namespace kivquic
