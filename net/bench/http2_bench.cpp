// h2load asks for a short text over one connection, 100 streams at a time. Then a client of our own sends
// header blocks of several shapes, and the server's processor time is measured.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <csignal>
#include <thread>

#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kiv/net/kivhpack.h>
#include <kiv/net/kivhttp2frames.h>
#include <kiv/socket/tcp.h>
#include <kiv/test/bench.h>
#include <kiv/test/process.h>

namespace kiv {
namespace {

// For h2load only; Churn has a smaller constant of the same name.
constexpr int Requests = 200'000;
constexpr const char* Loopback = "127.0.0.1";

// Tries to connect every 10 ms and closes the connection at once. After 1,000 pauses, about ten
// seconds, the last error goes to the caller.
void WaitUntilListening(uint16_t port) {
  for (int attempt = 0;; ++attempt) {
    try {
      TTcpStream::Connect(Loopback, port);
      return;
    } catch (const ESocketError&) {
      if (attempt == 1000) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

// The server's command gets its port as the last argument.
void Load(benchmark::State& state, test::TCommand command) {
  // Port 0 lets the system choose a free port. The temporary listener is closed at the end of this
  // statement, so the server can then bind to it.
  const uint16_t port = TTcpServer(Loopback, 0).Port();
  command.push_back(std::to_string(port));
  // One server answers for all iterations, and its start is not timed.
  const test::TProcess server(command);
  WaitUntilListening(port);
  for (auto _ : state) {
    const std::string report = test::OutputOf({"h2load", "-c1", Format("-n%d", Requests), "-m100",
                                               Format("http://%s:%d/hello.txt", Loopback, port)});
    // The blank before the number keeps a longer one that ends in the same digits from matching.
    if (!Contains(report, Format(" %d 2xx", Requests))) state.SkipWithError("Some requests failed");
  }
  state.SetItemsProcessed(state.iterations() * Requests);
}

void KivServer(benchmark::State& state) { Load(state, {test::ProgramPath("http2_server")}); }

// The folder belongs to the caller and has to exist for as long as the server runs. The port is
// still missing from this command and is added last.
test::TCommand PeerCommand(const test::TTempFolder& folder) {
  folder.Write("hello.txt", "Hello over HTTP/2\n");
  return {"/usr/sbin/nghttpd", "--no-tls", "-a", Loopback, "-d", folder.Path()};
}

void PeerServer(benchmark::State& state) {
  const test::TTempFolder folder;
  Load(state, PeerCommand(folder));
}

// The fields of each request beside the pseudo-headers.
struct TFieldShape {
  int Count = 0;
  size_t ValueSize = 0;
  bool Fresh = true;       // New names and values in each request, else the same in all.
  bool Sensitive = false;  // Never put into a compression table.
};

// Fresh fields of about 8 KB together.
TFieldShape FreshFields(int count) { return {count, static_cast<size_t>(8000 / count - 12)}; }

// Sends requests 100 at a time, each with fields of the shape, and waits for the answers.
class TChurnClient {
 public:
  TChurnClient(uint16_t port, TFieldShape shape)
      : FSocket(TTcpStream::Connect(Loopback, port)), FShape(shape) {
    FSocket.IOTimeout = 10'000;
    // HTTP/2 wants the preface and then a SETTINGS frame before anything else from the client.
    FSocket.WriteText(H2ClientPreface);
    WriteSettingsFrame(FSocket, {});
  }

  void Send(int requests) {
    // Works in whole batches, so a number that is not a multiple of 100 is rounded up.
    for (int sent = 0; sent < requests; sent += Batch) {
      // Gathers the batch in memory and sends it with one write, which keeps the client's own cost
      // low.
      TMemoryStream batch;
      for (int stream = 0; stream < Batch; ++stream) {
        // The blocks must be sent in the order they are encoded, since each may refer to table
        // entries made by those before. The flags end both the headers and the request, which has
        // no body.
        WriteHeadersFrame(batch, FNextStreamId, FEncoder.Encode(NextRequest()),
                          H2_FLAG_END_HEADERS | H2_FLAG_END_STREAM);
        // Streams opened by a client have odd numbers: 1, 3, 5 and so on.
        FNextStreamId += 2;
      }
      FSocket.WriteBuffer(batch.Bytes());
      AwaitAnswers(Batch);
    }
  }

 private:
  static constexpr int Batch = 100;

  THpackFieldList NextRequest() {
    THpackFieldList fields{
        {":method", "GET"}, {":scheme", "http"}, {":authority", Loopback}, {":path", "/hello.txt"}};
    for (int field = 0; field < FShape.Count; ++field) {
      // Fields that are not fresh take their index as the serial, so 40 of them are x-0 to x-27,
      // in hexadecimal, in every request.
      const uint64_t serial = FShape.Fresh ? FSerial++ : field;
      // The multiplication, which may wrap, spreads small serials over the digits, so that
      // neighbouring values differ from their start. The resize then cuts the digits or fills up
      // with a letter.
      std::string value = Format("%x", serial * 0x9E3779B97F4A7C15ull);
      value.resize(FShape.ValueSize, static_cast<char>('a' + serial % 26));
      fields.push_back({Format("x-%x", serial), std::move(value), FShape.Sensitive});
    }
    return fields;
  }

  // Counts ended streams without looking at which they are, which is enough because the batch is
  // complete before the next one begins.
  void AwaitAnswers(int count) {
    uint32_t received = 0;
    while (count > 0) {
      const TH2FrameHeader header = ReadFrameHeader(FInput);
      // The content is not used but has to be read, since the next frame's header follows it.
      FInput.ReadBytes(header.Length);
      // The server's settings must be acknowledged, but an acknowledgement must not be answered.
      if (header.FrameType == H2_FRAME_SETTINGS && !header.Has(H2_FLAG_ACK))
        WriteSettingsFrame(FSocket, {}, H2_FLAG_ACK);
      if (header.FrameType == H2_FRAME_DATA) received += header.Length;
      if (header.FrameType == H2_FRAME_GOAWAY || header.FrameType == H2_FRAME_RST_STREAM)
        throw EError("The server refused a request");
      // An answer without a body ends with its HEADERS frame, any other usually with DATA.
      if ((header.FrameType == H2_FRAME_DATA || header.FrameType == H2_FRAME_HEADERS) &&
          header.Has(H2_FLAG_END_STREAM))
        --count;
    }
    // Gives the connection's window back. With the 18 bytes of hello.txt, a batch uses 1,800 of
    // the initial 65,535, so the server would otherwise have to stop after some 36 batches. An
    // increment of zero is a protocol error, hence the condition.
    if (received > 0) WriteWindowUpdateFrame(FSocket, 0, received);
  }

  // Reads in large pieces, so that the client costs little.
  struct TInput : TStream {
    explicit TInput(TStream& from) : From(from) {}

    size_t Read(std::span<uint8_t> buffer) override {
      // Reads from the socket only when the last piece is used up. If that gives nothing, the
      // result is 0, the end of the stream.
      if (Unread.empty()) Unread = TByteSpan(Buffer).first(From.Read(Buffer));
      const size_t count = std::min(buffer.size(), Unread.size());
      std::copy_n(Unread.begin(), count, buffer.begin());
      Unread = Unread.subspan(count);
      return count;
    }

    TStream& From;
    TBytes Buffer = TBytes(64 << 10);
    // Points into Buffer, so a copy of this object would read from the buffer of the first.
    TByteSpan Unread;
  };

  TTcpStream FSocket;
  // Refers to FSocket, which therefore has to be declared before it.
  TInput FInput{FSocket};
  // Serves the whole connection, because its table must stay in step with the one in the server's
  // decoder.
  THpackEncoder FEncoder;
  TFieldShape FShape;
  uint32_t FNextStreamId = 1;
  // Runs on through all requests, so a fresh name does not come twice on a connection.
  uint64_t FSerial = 0;
};

// Adds user and system time. Only children that have ended and been waited for are counted, and
// the sum never goes down, so a caller takes the difference of two readings.
double ChildrenSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Each iteration starts a server, which is ended and waited for so that its processor time can be read.
void Churn(benchmark::State& state, test::TCommand command, TFieldShape shape) {
  constexpr int Requests = 10'000;
  for (auto _ : state) {
    const uint16_t port = TTcpServer(Loopback, 0).Port();
    // A copy, as each iteration adds a port of its own.
    test::TCommand started = command;
    started.push_back(std::to_string(port));
    test::TProcess server(started);
    WaitUntilListening(port);
    const double before = ChildrenSeconds();
    {
      // The inner block closes the connection before the server is told to end.
      TChurnClient client(port, shape);
      client.Send(Requests);
    }
    kill(server.Id(), SIGTERM);
    // Without this wait the server's time would be missing from the second reading.
    server.Wait();
    // Includes what the server spends on starting and ending, besides the requests.
    state.SetIterationTime(ChildrenSeconds() - before);
  }
  state.SetItemsProcessed(state.iterations() * Requests);
}

void KivChurn(benchmark::State& state, TFieldShape shape) {
  Churn(state, {test::ProgramPath("http2_server")}, shape);
}

void PeerChurn(benchmark::State& state, TFieldShape shape) {
  const test::TTempFolder folder;
  Churn(state, PeerCommand(folder), shape);
}

// A typical request's fields, indexed after the first; fields that are never indexed; many small fresh ones.
const TFieldShape IndexedFields{40, 24, false};
const TFieldShape NeverIndexedFields{400, 8, true, true};
const TFieldShape SmallFreshFields{1000, 2};

// Goes by elapsed time, because the work is done in other processes and this one's processor time
// would say little.
void Configure(benchmark::internal::Benchmark* job) {
  job->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

BENCHMARK(KivServer)->Name("Http2Requests/kiv")->Apply(Configure);
BENCHMARK(PeerServer)->Name("Http2Requests/nghttpd")->Apply(Configure);

// The time reported is the one given to SetIterationTime, so the client's work and the waiting do
// not count.
void ConfigureChurn(benchmark::internal::Benchmark* job) {
  job->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}

// Each value has 8000 / 100 - 12 = 68 bytes.
BENCHMARK_CAPTURE(KivChurn, Fresh100, FreshFields(100))
    ->Name("Http2HeaderChurn100/kiv")
    ->Apply(ConfigureChurn);
BENCHMARK_CAPTURE(PeerChurn, Fresh100, FreshFields(100))
    ->Name("Http2HeaderChurn100/nghttpd")
    ->Apply(ConfigureChurn);
// Four times the fields with about the same bytes: 8000 / 400 - 12 = 8 for each value.
BENCHMARK_CAPTURE(KivChurn, Fresh400, FreshFields(400))
    ->Name("Http2HeaderChurn400/kiv")
    ->Apply(ConfigureChurn);
BENCHMARK_CAPTURE(PeerChurn, Fresh400, FreshFields(400))
    ->Name("Http2HeaderChurn400/nghttpd")
    ->Apply(ConfigureChurn);
// The same 40 fields come in every request, so after the first the encoder can refer to its table.
BENCHMARK_CAPTURE(KivChurn, Indexed, IndexedFields)->Name("Http2HeadersIndexed40/kiv")->Apply(ConfigureChurn);
BENCHMARK_CAPTURE(PeerChurn, Indexed, IndexedFields)
    ->Name("Http2HeadersIndexed40/nghttpd")
    ->Apply(ConfigureChurn);
// The same fields each time too, but they stay out of the table and are sent in full in all 10,000
// requests.
BENCHMARK_CAPTURE(KivChurn, NeverIndexed, NeverIndexedFields)
    ->Name("Http2HeadersNeverIndexed400/kiv")
    ->Apply(ConfigureChurn);
BENCHMARK_CAPTURE(PeerChurn, NeverIndexed, NeverIndexedFields)
    ->Name("Http2HeadersNeverIndexed400/nghttpd")
    ->Apply(ConfigureChurn);
// Values of two characters make the cost per field stand out: 10,000 requests of 1,000 fields are
// ten million fields.
BENCHMARK_CAPTURE(KivChurn, SmallFresh, SmallFreshFields)
    ->Name("Http2HeadersSmallFresh1000/kiv")
    ->Apply(ConfigureChurn);
BENCHMARK_CAPTURE(PeerChurn, SmallFresh, SmallFreshFields)
    ->Name("Http2HeadersSmallFresh1000/nghttpd")
    ->Apply(ConfigureChurn);

// At least half of the peer's requests per second; and for fresh header fields, the server's processor time
// within a fifth of the peer's.
[[maybe_unused]] const bool Targets = test::Compare({
    {"HTTP/2 requests on one connection", "Http2Requests/kiv", "Http2Requests/nghttpd", 2},
    {"HTTP/2 server time, 100 fresh fields", "Http2HeaderChurn100/kiv", "Http2HeaderChurn100/nghttpd", 1.2},
    {"HTTP/2 server time, 400 fresh fields", "Http2HeaderChurn400/kiv", "Http2HeaderChurn400/nghttpd", 1.2},
    {"HTTP/2 server time, 40 indexed fields", "Http2HeadersIndexed40/kiv", "Http2HeadersIndexed40/nghttpd",
     1.2},
    {"HTTP/2 server time, 400 never-indexed fields", "Http2HeadersNeverIndexed400/kiv",
     "Http2HeadersNeverIndexed400/nghttpd", 1.2},
    {"HTTP/2 server time, 1,000 small fresh fields", "Http2HeadersSmallFresh1000/kiv",
     "Http2HeadersSmallFresh1000/nghttpd", 1.2},
});

}  // namespace
}  // namespace kiv
