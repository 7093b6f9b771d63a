/*
 * Wraps a TCP socket and a TLS handler in a stream that throws ETlsError where the handler returns
 * a failure. The handler comes from a replaceable factory, so streams made after a change use the
 * new kind while existing ones keep theirs.
 */
#include <kiv/net/tlssockets.h>

#include <atomic>

#include <kiv/core/text.h>

namespace kiv {
namespace {

std::unique_ptr<TTlsSocketHandler> NewPlainHandler() { return std::make_unique<TTlsSocketHandler>(); }

// Initialized at compile time, so static initializers in other files can already replace it.
constinit std::atomic<TTlsHandlerFactory> DefaultFactory = NewPlainHandler;

[[noreturn]] void Fail(std::string_view action, const TTlsError& error) {
  throw ETlsError(Concat("Cannot ", action, " over TLS: ", error.Message));
}

}  // namespace

TTlsHandlerFactory SetDefaultTlsHandlerFactory(TTlsHandlerFactory factory) {
  return DefaultFactory.exchange(factory);
}

// The handler keeps the socket's address, so the socket lives on the heap, where moving the stream
// does not move it.
TTlsStream::TTlsStream(TTcpStream socket)
    : FSocket(std::make_unique<TTcpStream>(std::move(socket))), FHandler(DefaultFactory.load()()) {}

TTlsStream TTlsStream::Connect(TTcpStream socket, const std::string& host, const TTlsOptions& options) {
  TTlsStream stream(std::move(socket));
  TTlsSocketHandler& handler = stream.Handler();
  if (!handler.Connect(stream.Socket(), host, options)) Fail("connect to " + host, handler.LastError());
  return stream;
}

TTlsStream TTlsStream::Accept(TTcpStream socket, const TTlsOptions& options) {
  TTlsStream stream(std::move(socket));
  TTlsSocketHandler& handler = stream.Handler();
  if (!handler.Accept(stream.Socket(), options)) Fail("accept a connection", handler.LastError());
  return stream;
}

size_t TTlsStream::Read(std::span<uint8_t> buffer) {
  const int count = FHandler->Recv(buffer);
  // 0 is the end of the stream only if the peer closed it properly. An empty buffer also gives 0,
  // and the stored error would then belong to an earlier call.
  if (count == 0 && !buffer.empty()) {
    const TTlsError error = FHandler->LastRecvError();
    if (error.SslError != SSL_ERROR_ZERO_RETURN) Fail("receive", error);
  }
  return count;
}

// May take fewer bytes than given, as the handler limits one call; the caller goes on from the
// returned count.
size_t TTlsStream::Write(TByteSpan bytes) {
  const int count = FHandler->Send(bytes);
  if (count <= 0 && !bytes.empty()) Fail("send", FHandler->LastError());
  return count;
}

}  // namespace kiv
