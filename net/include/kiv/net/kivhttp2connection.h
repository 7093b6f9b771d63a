// The server's side of one HTTP/2 connection (RFC 9113), for one thread.

#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>

#include <kiv/net/kivhpack.h>
#include <kiv/net/kivhttp2frames.h>

namespace kiv {

class TBufferedTransport;

class TH2Connection {
 public:
  // Borrows the transport, on which the client's preface is expected first.
  explicit TH2Connection(TStream& transport, const TH2Limits& limits = {});
  ~TH2Connection();

  // Called with each whole request, whose fields and body the handler may take. An exception resets that
  // stream alone: with its own code if it is an EH2StreamError, else with INTERNAL_ERROR.
  std::function<void(TH2Connection&, uint32_t streamId, THpackFieldList& headers, std::string& body)>
      OnRequestReady;

  // Called, if set, with the header list of each new request before its body comes. An exception resets the
  // stream as one of OnRequestReady does. It may answer the request at once, with SendHeaders and
  // H2_FLAG_END_STREAM; OnRequestReady is then not called.
  std::function<void(TH2Connection&, uint32_t streamId, const THpackFieldList& headers)> OnRequestHeaders;

  // Told why this side has reset a stream.
  std::function<void(const EH2StreamError&)> OnStreamError;

  // Waits up to `milliseconds` for input on the transport, and tells whether any has come. If set, no wait
  // for a frame outlasts a deadline, and the connection may be shed when all connections together hold well
  // beyond MaxServerBufferedBytes. Without it, the transport alone bounds each wait.
  std::function<bool(int milliseconds)> WaitForInput;

  // Serves until the client closes, or has sent GOAWAY and has no stream left. If the client breaks the
  // protocol or a limit, or lets a deadline pass, this sends GOAWAY and raises EH2FrameError. The transport's
  // errors pass through.
  void Run();

  // These two are for OnRequestReady, and do nothing on a stream that has been ended or reset. Of the flags,
  // only H2_FLAG_END_STREAM counts.
  void SendHeaders(uint32_t streamId, const THpackFieldList& fields, uint8_t flags = 0);

  // Returns how many bytes flow control has let through at once. The others are copied, and follow when it
  // does.
  size_t SendData(uint32_t streamId, TByteSpan data, bool endStream);

  // For OnRequestReady: counts bytes that the handler holds for the request, such as its response, against
  // the budget of all connections, until OnRequestReady returns.
  void ChargeHandling(size_t bytes);

 private:
  // Counts events in periods of a fixed length.
  struct TRateCounter {
    size_t Events = 0;
    int64_t PeriodEnd = 0;

    // Counts `count`, and raises ENHANCE_YOUR_CALM with the message when that makes more than `most` within
    // the `period`, in milliseconds.
    void Add(uint32_t most, int64_t period, const char* message, size_t count = 1);
  };

  // The stream ids that the client has used, as runs of consecutive odd numbers. The oldest are forgotten.
  class TIdRuns {
   public:
    bool Contains(uint32_t id) const;
    void Add(uint32_t id);  // Above all that were added before.

   private:
    static constexpr size_t MaxRuns = 64;
    std::deque<std::pair<uint32_t, uint32_t>> FRuns;  // First and last.
  };

  // What the connection holds of all kinds, and for how long, as other connections read it when one must be
  // shed. Written by the connection's own thread alone.
  class THoldings {
   public:
    size_t Bytes() const { return FBytes.load(std::memory_order_relaxed); }
    // The bytes held, each multiplied by how long it has been held. What is let go is taken from all that is
    // held alike, so the mean is how long bytes stay here.
    double ByteMilliseconds(int64_t now) const;
    // How long, in milliseconds, the bytes held have been held on average.
    double MeanAge(int64_t now) const;

    void Add(size_t bytes);
    void Release(size_t bytes);

   private:
    std::atomic<size_t> FBytes = 0;
    std::atomic<double> FMeanArrival = 0;  // The tick at which the bytes held came, on average.
  };

  // Bytes that the connection holds, of one kind, which it and all connections count together too. Those
  // that are only promised (the credit of bodies) are left out of what all hold in memory, as they take none
  // yet.
  class THeldBytes {
   public:
    explicit THeldBytes(THoldings& connectionTotal, bool isPromise = false)
        : FConnectionTotal(connectionTotal), FIsPromise(isPromise) {}
    THeldBytes(const THeldBytes&) = delete;
    THeldBytes& operator=(const THeldBytes&) = delete;
    ~THeldBytes() { Release(FHeld); }

    size_t Held() const { return FHeld; }
    static size_t HeldByAll() { return FHeldByAll.load(std::memory_order_relaxed); }
    // What all connections really hold: HeldByAll without what is only promised, counted on its own so that
    // it is never read between the two counts of one change.
    static size_t InMemoryByAll();

    // False, and nothing added, if all connections together would then hold more than `mostByAll`.
    bool TryAdd(size_t bytes, size_t mostByAll);
    void Add(size_t bytes);
    void Release(size_t bytes);

   private:
    void Count(size_t bytes);

    static std::atomic<size_t> FHeldByAll;
    static std::atomic<size_t> FInMemoryByAll;
    THoldings& FConnectionTotal;
    const bool FIsPromise;
    size_t FHeld = 0;
  };

  // A stream that is open or half closed.
  struct TOpenStream {
    THpackFieldList Headers;
    size_t HeaderBytes = 0;  // What Headers are charged.
    std::string Body;
    int64_t ReceiveWindow = 0;       // What the client may still send.
    size_t Reserved = 0;             // What the budget has set aside for the DATA that the window lets come.
    size_t Uncredited = 0;           // Of Body, what came within the first window, set aside by no one.
    size_t ExpectedSize = SIZE_MAX;  // As its content-length says, if it has one.
    bool RequestEnded = false;

    int64_t SendWindow = 0;
    TBytes Backlog;
    size_t BacklogSent = 0;
    bool EndsWithBacklog = false;
  };

  // Receiving.
  void ExchangePrefaces();
  bool AwaitFrame();
  void HandleFrame(const TH2FrameHeader& header);
  void HandleHeaders(const TH2FrameHeader& header);
  size_t ReadHeaderBlock(const TH2FrameHeader& header, TBytes firstFragment);
  void HandleData(const TH2FrameHeader& header);
  void HandlePriority(const TH2FrameHeader& header);
  void HandleRstStream(const TH2FrameHeader& header);
  void HandleSettings(const TH2FrameHeader& header);
  void HandlePing(const TH2FrameHeader& header);
  void HandleGoaway(const TH2FrameHeader& header);
  void HandleWindowUpdate(const TH2FrameHeader& header);
  void ApplySetting(TH2SettingsPair setting);
  void OfferCredit();
  bool CreditStream(uint32_t streamId, TOpenStream& stream);
  void CreditWaitingStreams();
  size_t WindowsOfStreams() const;
  void TakeBody(uint32_t streamId, TOpenStream& stream, size_t bytes);
  void EndRequest(uint32_t streamId, TOpenStream& stream);
  void EndRequestAndCredit(uint32_t streamId, TOpenStream& stream);

  // The states of streams.
  TOpenStream* Find(uint32_t streamId);
  TOpenStream& Open(uint32_t streamId, THpackFieldList headers);
  bool IsIdle(uint32_t streamId) const { return streamId % 2 == 0 || streamId > FLastStreamId; }
  bool WasResetHere(uint32_t streamId) const;
  void Close(uint32_t streamId);
  void Reset(const EH2StreamError& error);
  void CountReset(size_t count = 1);
  void CountControlFrames(size_t count);
  void Progress();
  void Moved(size_t dataBytes);
  void CheckDeadline() const;
  void CheckShed() const;
  void ShedIfFull(size_t mark);
  void ShedIfOverdrawn();
  void ShedStalled();
  static TH2Connection* HoldsMostForLongest(int64_t now);
  class TSheddable;  // Lets other connections shed this one while it runs.
  void CountControlFrame() { CountControlFrames(1); }

  // Sending.
  size_t WriteWithinWindows(uint32_t streamId, TOpenStream& stream, TByteSpan data, bool endStream);
  void SendBacklog(uint32_t streamId, TOpenStream& stream);
  void SendBacklogs();
  void DropBacklog(TOpenStream& stream);

  const TH2Limits FLimits;
  const std::unique_ptr<TBufferedTransport> FTransport;
  THpackDecoder FDecoder;
  THpackEncoder FEncoder;

  // What all the kinds of held bytes below come to, read by other connections when one of them must be shed.
  // Declared before them, as they use it.
  THoldings FHeldHere;
  const int64_t FCreatedAt;
  std::atomic<bool> FShed = false;  // Set by another connection, when this one holds most.

  std::map<uint32_t, TOpenStream> FStreams;
  uint32_t FLastStreamId = 0;
  TIdRuns FUsedIds;
  THeldBytes FHeaders{FHeldHere};         // Of open streams, and of the request being handled.
  THeldBytes FBodies{FHeldHere};          // Of unfinished requests, and of the request being handled.
  THeldBytes FHandling{FHeldHere};        // What the handler of a request has copied.
  THeldBytes FBacklogs{FHeldHere};        // Of all streams.
  THeldBytes FReserved{FHeldHere, true};  // For DATA that the windows of the streams let come.
  size_t FUncredited = 0;                 // What the streams' Uncredited come to.
  bool FCreditWaits = false;              // Some stream waits for the budget to give it a window.
  int64_t FReceiveWindow = H2DefaultWindowSize;
  bool FPeerIsLeaving = false;

  int64_t FSendWindow = H2DefaultWindowSize;
  int64_t FInitialSendWindow = H2DefaultWindowSize;
  // DATA that has gone out, and that the client has not yet made up for with WINDOW_UPDATE frames for the
  // connection, and for the streams together.
  uint64_t FUnreturnedCredit = 0;
  uint64_t FUnreturnedStreamCredit = 0;

  std::deque<uint32_t> FResetHere;  // The latest; frames for them may still be on their way.
  TRateCounter FResets;
  TRateCounter FControlFrames;
  int64_t FDeadline = 0;
  const char* FDeadlineMessage = "no request within FirstRequestTimeout";
  size_t FMovedSinceProgress = 0;  // DATA bytes, either way.
};

}  // namespace kiv
