// One QUIC connection, client or server, as a pure state machine: it has no socket, thread or clock.
//
// Its owner hands it each datagram that arrives, calls HandleTimeout once NextTimeout has come, and after
// either and after every stream operation sends what NextDatagram gives, until that answers false.
// <kivquic/endpoint.h> is such an owner. A connection is for one thread at a time.

#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <kivquic/connectionids.h>
#include <kivquic/crypto.h>
#include <kivquic/packets.h>
#include <kivquic/recovery.h>
#include <kivquic/streams.h>
#include <kivquic/tls.h>

namespace kivquic {

class TQuicConnection;
class TQuicPacketBuilder;

// A connection only moves forwards through these.
enum TQuicConnectionState : uint8_t {
  qcsHandshake,
  qcsEstablished,
  qcsClosing,   // This side closed it, and repeats that to whatever still arrives.
  qcsDraining,  // The peer closed it.
  qcsClosed,
};

// Called from inside the connection's operations. A handler may use the connection's stream operations, but
// must not destroy it.
class IQuicConnectionEvents {
 public:
  virtual void QuicHandshakeComplete(TQuicConnection& connection) = 0;

  // Data, the end or a reset arrived on a stream.
  virtual void QuicStreamData(TQuicConnection& connection, uint64_t streamId) = 0;

  // On entering each of the three last states.
  virtual void QuicConnectionClosed(TQuicConnection& connection) = 0;

  // A client was given a ticket to resume the session with. It is a secret, and only lent.
  virtual void QuicSessionTicket(TQuicConnection& connection, TByteSpan ticket) = 0;

 protected:
  ~IQuicConnectionEvents() = default;
};

// What the pointers name must outlive the connection.
struct TQuicConnectionConfig {
  IQuicTls* Tls = nullptr;  // A new session, made for the connection's role.
  IQuicCipherFactory* CipherFactory = nullptr;
  TQuicTransportParams LocalParams;
  IQuicConnectionEvents* Events = nullptr;  // May be null.
  TBytes SessionTicket;                     // For a client to resume; may be empty.
};

// What a connection keeps for each encryption level.
struct TQuicSpace {
  std::unique_ptr<TQuicKeys> WriteKeys;  // Null before they are known, and after the level is discarded.
  std::unique_ptr<TQuicKeys> ReadKeys;
  TQuicSendBuffer CryptoSend;
  TQuicReassembly CryptoRecv{qecCryptoBufferExceeded};
  TQuicAckTracker Acks;
  uint64_t NextPn = 0;
  int64_t LargestPn = -1;  // Of those received.
  bool Discarded = false;
  int ProbeCount = 0;  // Probe packets still to send.
};

class TQuicConnection final : private IQuicTlsEvents {
 public:
  static std::unique_ptr<TQuicConnection> CreateClient(const TQuicConnectionConfig& config, uint64_t now);

  // `originalDcid` is the destination of the client's first Initial packet. `retryScid` is the source of the
  // Retry that answered it, and empty if there was none.
  static std::unique_ptr<TQuicConnection> CreateServer(const TQuicConnectionConfig& config,
                                                       TByteSpan originalDcid, uint64_t now,
                                                       TByteSpan retryScid = {});

  // Never raises. What is not authentic is dropped; a violation of the protocol closes the connection.
  void ReceiveDatagram(TByteSpan datagram, uint64_t now);

  // Replaces `datagram` by the next one to send, which has 1 to QuicDatagramSize bytes. False if there is
  // none.
  bool NextDatagram(uint64_t now, TBytes& datagram);

  // QuicNever if no timer runs.
  uint64_t NextTimeout() const;

  // Makes the acknowledgements that are delayed due now. For an owner that has taken all the datagrams that
  // had arrived: a sender that waits for them has nothing more on the way.
  void AcknowledgeArrived(uint64_t now);

  // Whether an ACK is to leave now, before the owner takes the rest of what arrived. While packets go
  // missing, one ACK for a whole burst is not enough: a sender in recovery has a small window, and when that
  // ACK is lost it waits for its probe time-out. So then every second packet is acknowledged (RFC 9000,
  // section 13.2.2), and every packet while stream data waits behind a gap.
  bool AckUrgent() const;

  void HandleTimeout(uint64_t now);

  // Tells the peer, and drops what it has not acknowledged yet. A reason too long for the packet is cut. Here
  // and in the stream operations, an error code above QuicMaxVarInt raises EQuicError.
  void Close(uint64_t errorCode, std::string_view reason, uint64_t now);

  // The same with a transport error code, for a limit of the owner's that the peer made it reach.
  void CloseAsTransport(uint64_t errorCode, std::string_view reason, uint64_t now);

  // Goes straight to qcsClosed, without a word to the peer.
  void Abort(std::string_view reason);

  // The memory of what it holds but cannot hand to the application yet: stream and CRYPTO data beyond a
  // gap, and 0-RTT packets that wait for their keys. A closed connection holds none.
  size_t OutOfOrderBytes() const;

  // That, and the stream data that has come in order but was not read yet.
  size_t HeldBytes() const { return OutOfOrderBytes() + FStreamsHeld - FStreamsOutOfOrder; }

  // The stream bytes that the application has read. Those that a reset made unnecessary to read do not
  // count: they cost the peer nothing.
  uint64_t DeliveredBytes() const { return FBytesRead; }

  // Closes as CloseAsTransport does, and drops every byte that it holds of the peer's, read or not: for an
  // owner that must free the memory.
  void Shed(uint64_t errorCode, std::string_view reason, uint64_t now);

  // While held, reading moves no receive window on (MAX_DATA, MAX_STREAM_DATA) as long as the connection
  // holds data that was not read, but for a stream read to the end of what came; the peer waits.
  // CreditHeldBack tells that a window waits to move.
  void HoldCredit(bool hold);
  bool CreditHeldBack() const { return FCredit.DataWanted || !FCredit.Waiting.empty(); }

  // False at the peer's limit, and before the handshake is complete unless CanSendEarly.
  bool OpenStream(bool bidi, uint64_t& id);

  // The next of the streams that the peer opened; false if none is waiting.
  bool AcceptStream(uint64_t& id);

  // Queues all of the bytes, and with `fin` ends the stream. False if it cannot be written to (any more).
  bool WriteStream(uint64_t id, TByteSpan bytes, bool fin);

  // The number of written bytes that are held until the peer acknowledges them.
  size_t StreamBuffered(uint64_t id) const;

  // Takes what has arrived in order, which may be nothing.
  size_t ReadStream(uint64_t id, std::span<uint8_t> buffer);

  // Whether the stream was read to its end. A stream is forgotten once both its halves have ended, and an
  // unknown one counts as finished.
  bool StreamFinished(uint64_t id) const;

  // Whether the peer reset the stream. Answering true ends its receiving half, so it may not do so again.
  bool StreamReset(uint64_t id, uint64_t& errorCode);

  // Whether some of its data came as 0-RTT, and so may be a replay.
  bool StreamIsEarly(uint64_t id) const;

  // Abandons the sending half, or asks the peer to abandon its own.
  void ResetStream(uint64_t id, uint64_t errorCode);
  void StopSending(uint64_t id, uint64_t errorCode);

  // Moves on to new 1-RTT keys. False until the handshake is confirmed and the current keys have been
  // acknowledged. It happens by itself before keys wear out.
  bool InitiateKeyUpdate();

  TQuicConnectionState State() const { return FState; }
  bool IsServer() const { return FIsServer; }
  bool HandshakeComplete() const { return FHandshakeComplete; }
  bool FirstInitialSeen() const { return FPeerInitialScid.has_value(); }

  // When the peer was last heard from, or this side first asked it for an answer after that.
  uint64_t LastActivity() const { return FLastActivity; }
  uint64_t StartTime() const { return FStartTime; }
  bool RetryReceived() const { return !FIsServer && FRetryScid; }
  std::string Alpn() const { return FTls.NegotiatedAlpn(); }

  // Whether a client's streams can be used as 0-RTT now, and whether the completed handshake accepted that.
  // Rejected data is sent again by itself.
  bool CanSendEarly() const { return !FIsServer && FEarly.Keys && FState == qcsHandshake; }
  bool EarlyAccepted() const { return FEarly.Accepted; }

  // Why it ended. The peer's reason is outside text.
  uint64_t CloseCode() const { return FClose.Code; }
  const std::string& CloseReason() const { return FClose.Reason; }
  bool ClosedByPeer() const { return FClose.ByPeer; }

  // The IDs by which datagrams are to be routed here, and the one that this side sends to.
  const TQuicLocalCidArray& LocalCids() const { return FLocalCids.Active(); }
  bool OwnsCid(TByteSpan cid) const { return FLocalCids.Has(cid); }
  TByteSpan PeerCid() const { return FPeerCids.Current(); }

  TQuicSpace& GetSpace(TQuicEncryptionLevel level) { return FSpaces[level]; }
  const TQuicLossDetector& Recovery() const { return FRecovery; }

 private:
  // The limits of the connection as a whole, in bytes of stream data.
  struct TFlowControl {
    uint64_t SendCredit() const { return PeerMaxData > DataSent ? PeerMaxData - DataSent : 0; }

    uint64_t PeerMaxData = 0;
    uint64_t DataSent = 0;
    uint64_t LocalMaxData = 0;
    uint64_t DataReceived = 0;
    uint64_t DataConsumed = 0;
    bool MaxDataPending = false;
  };

  // Receive windows that wait for HoldCredit to be lifted.
  struct TCreditHold {
    bool Hold = false;
    bool DataWanted = false;        // MAX_DATA.
    std::vector<uint64_t> Waiting;  // Streams whose CreditWanted is set.
  };

  // The memory that a stream's received data takes, before a change.
  struct TStreamWeight {
    size_t Held = 0;
    size_t OutOfOrder = 0;
  };

  // What TLS has reported and CheckTls has yet to act on.
  struct TTlsReports {
    std::optional<uint8_t> Alert;
    std::optional<TBytes> PeerParams;
  };

  struct TEarlyData {
    std::unique_ptr<TQuicKeys> Keys;  // A client writes with them, a server reads.
    bool Accepted = false;
    std::vector<TBytes> Pending;  // Packets that came before the keys.
  };

  struct TKeyPhases {
    bool Write = false;
    uint64_t FirstWritePn = 0;
    bool WriteAcked = false;
    bool Read = false;
    uint64_t FirstReadPn = 0;
    std::unique_ptr<TQuicKeys> PrevReadKeys;
    uint64_t DecryptFailures = 0;
  };

  struct TClose {
    uint64_t Code = 0;
    uint64_t FrameType = 0;
    std::string Reason;
    bool ByApplication = false;
    bool ByPeer = false;
    bool Pending = false;  // Close packets are to be sent.
    uint64_t Deadline = 0;
  };

  struct TOpenedPacket {
    uint64_t Number = 0;
    TByteSpan Payload;  // In FOpened.
  };

  // connection/lifecycle.cpp
  TQuicConnection(const TQuicConnectionConfig& config, bool isServer, uint64_t now);
  bool HandshakeMayStall() const;
  uint64_t IdleDeadline() const;
  void OnRecoveryTimeout();
  bool MayExtendCredit() const { return !FCredit.Hold || HeldBytes() == 0; }
  void ExtendDataCredit();
  void ReleaseCredit();
  void UpdateRecoveryState();
  void CloseFor(const std::exception& error);
  void EnterClosing(TClose close);
  void EnterDraining(uint64_t errorCode, std::string_view reason);
  void EnterEndState(TQuicConnectionState state);
  void DropOutOfOrder();

  // connection/handshake.cpp
  void TlsSendCrypto(TQuicEncryptionLevel level, TByteSpan bytes) override;
  void TlsSecret(TQuicEncryptionLevel level, bool isWrite, TQuicCipherSuite suite, TByteSpan secret) override;
  void TlsPeerTransportParams(TByteSpan bytes) override;
  void TlsAlert(uint8_t alert) override;
  void TlsEarlySecret(bool isWrite, TQuicCipherSuite suite, TByteSpan secret) override;
  void TlsSessionTicket(TByteSpan ticket) override;
  void InstallInitialKeys(TByteSpan destCid);
  bool ResumeSession(TByteSpan ticket);
  void ProcessVersionNegotiation(const TQuicPacketHeader& header);
  void ProcessRetry(const TQuicPacketHeader& header, TByteSpan packet);
  void CheckTls();
  void ApplyPeerParams(TByteSpan bytes);
  void ApplyPeerLimits(const TQuicTransportParams& params);
  void OnHandshakeComplete();
  void RejectEarlyData();
  void ConfirmHandshake();
  void DiscardSpace(TQuicEncryptionLevel level);

  // connection/keyupdate.cpp
  bool DecryptOneRtt(size_t headerLength, TOpenedPacket& opened);
  void AdvanceWriteKeys();
  void CheckConfidentialityLimit();

  // connection/receive.cpp
  bool ProcessPackets(TByteSpan datagram, bool mayHoldInitial);
  bool ProcessPacket(const TQuicPacketHeader& header, TByteSpan packet, bool mayHoldInitial);
  bool ProcessProtected(TQuicEncryptionLevel level, const TQuicPacketHeader& header, TByteSpan packet);
  bool DecryptPacket(TQuicEncryptionLevel level, const TQuicPacketHeader& header, TByteSpan packet,
                     TOpenedPacket& opened);
  void RepeatFirstFlight();
  void ProcessEarlyPending();

  // connection/frames.cpp
  bool ProcessFrames(TQuicEncryptionLevel level, bool early, TByteSpan payload);
  void ProcessFrame(TQuicEncryptionLevel level, bool early, const TQuicFrame& frame);
  void ProcessCrypto(TQuicEncryptionLevel level, const TQuicFrame& frame);
  void ProcessSendingPartFrame(const TQuicFrame& frame);
  void ProcessStream(const TQuicFrame& frame, bool early);
  void ProcessResetStream(const TQuicFrame& frame);
  void CheckEndedStream(uint64_t id, uint64_t end, bool fin) const;
  static TStreamWeight WeightOf(const TQuicStream& stream);
  void Reweigh(const TQuicStream& stream, TStreamWeight before);
  void RemoveClosedStreams();
  void OnStreamInput(TQuicStream& stream, uint64_t newBytes, uint64_t frameType);
  void IssueConnectionIds();
  void QueueFrame(const TQuicFrame& frame);

  // connection/delivery.cpp
  void ProcessAck(TQuicEncryptionLevel level, const TQuicFrame& frame);
  void OnFrameAcked(TQuicEncryptionLevel level, const TQuicFrame& frame);
  void OnFrameLost(TQuicEncryptionLevel level, const TQuicFrame& frame);
  void OnStreamFrameLost(const TQuicFrame& frame);
  void HandleLost(TQuicEncryptionLevel level, const TQuicSentPacket& packet);
  void ScheduleProbes(TQuicEncryptionLevel level, int count);
  void RequeueForProbe(TQuicEncryptionLevel level);

  // connection/send.cpp
  bool IsEarly(TQuicEncryptionLevel level) const;
  bool IsAmplificationBlocked(size_t size = QuicDatagramSize) const;
  size_t HeaderOverhead(TQuicEncryptionLevel level, size_t pnLength) const;
  void BuildPackets(TBytes& datagram);
  void BuildClosePackets(TBytes& datagram);
  void SealPacket(TQuicPacketBuilder& packet, TBytes& datagram);
  void RegisterPacket(TQuicPacketBuilder& packet);

  // connection/payload.cpp
  bool BuildPayload(TQuicPacketBuilder& packet);
  bool LevelHasData(TQuicEncryptionLevel level) const;
  void AddData(TQuicPacketBuilder& packet);
  void AddControlFrames(TQuicPacketBuilder& packet);
  void AddStreamFrames(TQuicPacketBuilder& packet);
  bool AddStreamFrame(TQuicStream& stream, TQuicPacketBuilder& packet);

  const bool FIsServer;
  IQuicTls& FTls;
  IQuicCipherFactory& FCipherFactory;
  IQuicConnectionEvents* const FEvents;
  TQuicTransportParams FLocalParams;
  TQuicTransportParams FPeerParams;
  TQuicConnectionState FState = qcsHandshake;

  TQuicPerLevel<TQuicSpace> FSpaces;
  TQuicNewReno FCongestion{QuicDatagramSize};
  TQuicLossDetector FRecovery{FCongestion};
  TQuicStreamMap FStreams;
  uint64_t FStreamCursor = 0;     // The position from which streams take their turns.
  size_t FStreamsHeld = 0;        // The memory of the received data of the streams,
  size_t FStreamsOutOfOrder = 0;  // and of the part beyond their gaps.
  TCreditHold FCredit;
  TFlowControl FFlow;
  uint64_t FBytesRead = 0;
  std::deque<TQuicFrame> FPendingFrames;

  TQuicLocalCids FLocalCids;
  TQuicPeerCids FPeerCids;
  const TBytes FLocalScid = FLocalCids.Active()[0].Cid;
  TBytes FOriginalDcid;
  std::optional<TBytes> FPeerInitialScid;
  std::optional<TBytes> FRetryScid;
  TBytes FRetryToken;

  TTlsReports FTlsReports;
  bool FPeerParamsApplied = false;
  bool FHandshakeComplete = false;
  bool FHandshakeConfirmed = false;
  bool FHandshakeDonePending = false;
  int FFlightRepeats = 0;
  TEarlyData FEarly;
  TKeyPhases FKeyPhases;

  bool FAddressValidated = false;
  uint64_t FBytesReceived = 0;
  uint64_t FBytesSent = 0;

  uint64_t FNow;
  const uint64_t FStartTime;
  uint64_t FLastActivity;
  bool FElicitedSinceReceive = false;
  TClose FClose;

  // Reused from packet to packet.
  TBytes FOpened;
  TQuicPerLevel<TQuicWriter> FPayloads;
};

}  // namespace kivquic
