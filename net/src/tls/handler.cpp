/*
 * Runs a TLS session over a TCP socket, as client or server. Connect and Accept prepare it in
 * OpenSession and then perform the handshake. From there on, calls hand an operation to Complete,
 * which repeats Attempt and waits for the socket in between, until the operation succeeds, fails
 * or runs out of time. Attempt turns OpenSSL's result into a TOutcome, whose error Check keeps for
 * LastError. The session's lock guards the session and the stored errors.
 */
#include <kiv/net/tlssockets.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <kiv/core/ticks.h>
#include <kiv/crypto/tlscontext.h>

#include "tls/socketbio.h"

namespace kiv {
namespace {

// OpenSSL takes sizes as int, and this fits one.
constexpr size_t MaxCallSize = 1 << 30;

TSslContext NewContext(const TTlsOptions& options, bool verify) {
  const TOpenSSL& ssl = OpenSSL();
  TSslContext context(ssl.SSL_CTX_new(ssl.TLS_method()));
  if (!context || ssl.SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) != 1) return nullptr;
  // OpenSSL may now take in more than one record at a time, so input can be waiting in the session
  // while the socket has none. Complete therefore tries the operation before it polls.
  ssl.SSL_CTX_set_read_ahead(context.get(), 1);
  // No other context could redeem a ticket, and writing one to a client that has left fails the handshake.
  ssl.SSL_CTX_set_num_tickets(context.get(), 0);
  if (verify && !TrustAuthorities(context.get(), options.CAFile, "")) return nullptr;
  const bool identified =
      options.CertificateFile.empty() || (UseCertificateChain(context.get(), {}, options.CertificateFile) &&
                                          UsePrivateKey(context.get(), {}, options.PrivateKeyFile));
  return identified ? std::move(context) : nullptr;
}

}  // namespace

bool TTlsSocketHandler::Connect(TTcpStream& socket, const std::string& host, const TTlsOptions& options) {
  if (!OpenSession(socket, options, options.VerifyPeer) || !AnnounceServerName(Session(), host) ||
      (options.VerifyPeer && !ExpectPeerName(Session(), host))) {
    return FailToSetUp();
  }
  OpenSSL().SSL_set_connect_state(Session());
  return Handshake();
}

bool TTlsSocketHandler::Accept(TTcpStream& socket, const TTlsOptions& options) {
  if (!OpenSession(socket, options, false)) return FailToSetUp();
  OpenSSL().SSL_set_accept_state(Session());
  return Handshake();
}

bool TTlsSocketHandler::OpenSession(TTcpStream& socket, const TTlsOptions& options, bool verify) {
  const TOpenSSL& ssl = OpenSSL();
  DoneContext();
  // Only the address is kept: the socket must outlive the session and stay where it is.
  FSocket = &socket;
  // The session holds its own reference to the context, which may thus go at the end of this
  // method.
  const TSslContext context = NewContext(options, verify);
  FSession.reset(context ? ssl.SSL_new(context.get()) : nullptr);
  // BIO_NOCLOSE leaves the socket open when the session is freed.
  TBio reader(ssl.BIO_new_socket(SocketHandle(), BIO_NOCLOSE));
  TBio writer = NewSocketWriter(SocketHandle());
  if (!FSession || !reader || !writer) return false;

  // The session takes ownership of both BIOs, hence release. Until here a failure frees them
  // through their holders.
  ssl.SSL_set0_rbio(Session(), reader.release());
  ssl.SSL_set0_wbio(Session(), writer.release());
  // In a renegotiation a sender would wait for input that a receiver may take away.
  ssl.SSL_set_options(Session(), SSL_OP_NO_RENEGOTIATION);
  return true;
}

bool TTlsSocketHandler::FailToSetUp() {
  DoneContext();
  const std::string reason = TakeOpenSSLErrors();
  return Check({.Error = {SSL_ERROR_SSL, 0, reason.empty() ? "the host name is not valid" : reason}});
}

bool TTlsSocketHandler::Handshake() {
  // Check stores the error before DoneContext drops the session, so LastError can still tell why
  // the handshake failed.
  const bool succeeded = Check(Complete(OpenSSL().SSL_do_handshake, Deadline()));
  succeeded ? HandshakeDone() : DoneContext();
  return succeeded;
}

void TTlsSocketHandler::DoneContext() {
  const auto lock = LockSSL();
  FSession.reset();
}

int TTlsSocketHandler::Send(TByteSpan bytes) {
  bytes = LimitedToOneCall(bytes);
  return bytes.empty() ? 0 : EndSend(Complete(Writing(bytes), Deadline()));
}

int TTlsSocketHandler::Recv(std::span<uint8_t> buffer) {
  return buffer.empty() ? 0 : EndRecv(Complete(Reading(buffer), Deadline()));
}

bool TTlsSocketHandler::Shutdown(bool bidirectional) {
  // One deadline covers both halves, so waiting for the peer's answer gets only the time that
  // sending left over.
  const TDeadline deadline = Deadline();
  return Check(Complete(SendCloseNotify, deadline)) && EndShutdown(bidirectional, deadline);
}

bool TTlsSocketHandler::EndShutdown(bool bidirectional, TDeadline deadline) {
  if (!bidirectional) {
    // Takes in what has come unasked, such as session tickets. Closing a socket that has unread input resets
    // the connection, and drops what it had yet to send.
    Attempt(OpenSSL().SSL_shutdown);
  } else if (!(OpenSSL().SSL_get_shutdown(Session()) & SSL_RECEIVED_SHUTDOWN)) {
    // A peer that has answered and gone leaves the socket unconnected, with its answer still to be read.
    if (shutdown(SocketHandle(), SHUT_WR) != 0 && errno != ENOTCONN) return Check(SocketFailure(errno));
    if (!Check(Complete(OpenSSL().SSL_shutdown, deadline))) return false;
  }
  DoneContext();
  return true;
}

TTlsError TTlsSocketHandler::LastError() const {
  const auto lock = LockSSL();
  return FLastError;
}

TTlsError TTlsSocketHandler::LastRecvError() const {
  const auto lock = LockSSL();
  return FLastRecvError;
}

TTlsSocketHandler::TDeadline TTlsSocketHandler::Deadline() const {
  // 0 means that no timeout is set. The deadline is a point in time, so repeated waits do not
  // extend it.
  return FSocket && FSocket->IOTimeout > 0 ? TickMilliseconds() + FSocket->IOTimeout : 0;
}

bool TTlsSocketHandler::WaitUntil(short events, TDeadline deadline) const {
  if (deadline == 0) return WaitForSocket(SocketHandle(), events, 0);
  const int64_t left = deadline - TickMilliseconds();
  // A deadline that has passed must not reach WaitForSocket as 0, the value used above when there
  // is no deadline.
  return left > 0 && WaitForSocket(SocketHandle(), events, static_cast<int>(left));
}

TTlsSocketHandler::TOutcome TTlsSocketHandler::Attempt(const TOperation& operation) {
  const TOpenSSL& ssl = OpenSSL();
  // Held until the error has been read, since SSL_get_error looks at the state that this operation
  // left in the session.
  const auto lock = LockSSL();
  if (!FSession) return SocketFailure(ENOTCONN);

  // SSL_get_error also consults the thread's error queue, where an older entry would make this
  // result look like a failure.
  ssl.ERR_clear_error();
  errno = 0;
  const int result = operation(Session());
  // Saved at once, before later calls can change errno.
  const int code = errno;
  if (result > 0) return {result};
  switch (const int error = ssl.SSL_get_error(Session(), result)) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
      return {-1, {error}};
    case SSL_ERROR_ZERO_RETURN:
      // Result 0 marks an orderly end, in contrast to -1 for failures.
      return {0, {error, 0, "the peer has closed the connection"}};
    case SSL_ERROR_SYSCALL:
      // No errno means that the connection ended without a close notification, which is reported
      // as a reset.
      return SocketFailure(code != 0 ? code : ECONNRESET);
    default:
      return {-1, {error, 0, TakeOpenSSLErrors()}};
  }
}

// Each retry passes the same arguments, as OpenSSL demands of a write that it could not finish.
// Which event to wait for depends on the error, not the operation: a read may need to write, and
// the reverse.
TTlsSocketHandler::TOutcome TTlsSocketHandler::Complete(const TOperation& operation, TDeadline deadline) {
  for (;;) {
    TOutcome outcome = Attempt(operation);
    if (!outcome.WantsSocket()) return outcome;
    const short events = outcome.Error.SslError == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
    if (!WaitUntil(events, deadline)) return SocketFailure(EAGAIN);
  }
}

// The operation refers to the caller's span, which must live until Complete or Attempt returns.
// The same holds for Reading.
TTlsSocketHandler::TOperation TTlsSocketHandler::Writing(const TByteSpan& bytes) {
  return [&](SSL* session) {
    return OpenSSL().SSL_write(session, bytes.data(), static_cast<int>(bytes.size()));
  };
}

TTlsSocketHandler::TOperation TTlsSocketHandler::Reading(const std::span<uint8_t>& buffer) {
  return [&](SSL* session) {
    return OpenSSL().SSL_read(session, buffer.data(), static_cast<int>(LimitedToOneCall(buffer).size()));
  };
}

int TTlsSocketHandler::SendCloseNotify(SSL* session) {
  const int result = OpenSSL().SSL_shutdown(session);
  // Attempt counts only a positive result as success.
  return result == 0 ? 1 : result;  // 0 only says that the peer has not answered yet.
}

TByteSpan TTlsSocketHandler::LimitedToOneCall(TByteSpan bytes) {
  return bytes.first(std::min(bytes.size(), MaxCallSize));
}

TTlsSocketHandler::TOutcome TTlsSocketHandler::SocketFailure(int code) {
  // The stored code stays EAGAIN, but its message speaks of a timeout, since that is how Complete
  // reports one.
  return {-1, {SSL_ERROR_SYSCALL, code, std::generic_category().message(code == EAGAIN ? ETIMEDOUT : code)}};
}

bool TTlsSocketHandler::Check(const TOutcome& outcome) {
  if (outcome.Result > 0) return true;
  const auto lock = LockSSL();
  FLastError = outcome.Error;
  return false;
}

int TTlsSocketHandler::EndSend(const TOutcome& outcome) {
  Check(outcome);
  return outcome.Result;
}

// Returns 0 for an orderly end and for a failure alike; the caller tells them apart by
// LastRecvError. That error is kept separately, so that a sender's failure in another thread does
// not replace it.
int TTlsSocketHandler::EndRecv(const TOutcome& outcome) {
  if (Check(outcome)) return outcome.Result;
  const auto lock = LockSSL();
  FLastRecvError = outcome.Error;
  return 0;
}

}  // namespace kiv
