// TLS 1.2 and 1.3 over a TCP socket. Nothing here raises SIGPIPE.

#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <kiv/crypto/openssl.h>
#include <kiv/socket/tcp.h>

namespace kiv {

struct TTlsOptions {
  // PEM files with one's own chain, leaf first, and its key. A server needs them.
  std::string CertificateFile;
  std::string PrivateKeyFile;

  // Whether a client checks the server's chain and name: against these authorities, or else the system's.
  bool VerifyPeer = true;
  std::string CAFile;
};

struct TTlsError {
  int SslError = SSL_ERROR_NONE;  // SSL_ERROR_ZERO_RETURN once the peer has closed properly.
  int SocketError = 0;            // With SSL_ERROR_SYSCALL, the value of errno: EAGAIN after a time-out.
  std::string Message;
};

// The TLS side of one connection, for one thread at a time. No call waits longer than the socket's IOTimeout.
// Failures are answered with false, 0 or -1, and explained by LastError.
class TTlsSocketHandler {
 public:
  virtual ~TTlsSocketHandler() = default;

  // The handshake as client or server. The socket is borrowed for as long as the handler is used.
  bool Connect(TTcpStream& socket, const std::string& host, const TTlsOptions& options);
  bool Accept(TTcpStream& socket, const TTlsOptions& options);

  // Sends all the bytes, or the first GiB, and returns how many. 0 if the connection was closed properly, and
  // -1 on failure; how much has gone out is then unknown.
  virtual int Send(TByteSpan bytes);

  // Waits for some bytes and returns how many. 0 at the end, after a time-out and on failure.
  virtual int Recv(std::span<uint8_t> buffer);

  // Tells the peer that nothing more will come and, if `bidirectional`, waits until it says the same. Success
  // ends the session.
  virtual bool Shutdown(bool bidirectional);

  TTlsError LastError() const;

  // Why Recv last gave 0, whatever has happened to a sender since.
  TTlsError LastRecvError() const;

 protected:
  // A moment of TickMilliseconds, or 0 for never.
  using TDeadline = int64_t;

  // What one call of OpenSSL came to.
  struct TOutcome {
    int Result = -1;
    TTlsError Error;

    bool WantsSocket() const {
      return Error.SslError == SSL_ERROR_WANT_READ || Error.SslError == SSL_ERROR_WANT_WRITE;
    }
  };
  using TOperation = std::function<int(SSL* session)>;

  virtual void HandshakeDone() {}
  virtual void DoneContext();

  // Guards the session and the errors.
  [[nodiscard]] std::unique_lock<std::recursive_mutex> LockSSL() const { return std::unique_lock(FLock); }
  SSL* Session() const { return FSession.get(); }
  int SocketHandle() const { return FSocket->Handle(); }

  TDeadline Deadline() const;
  bool WaitUntil(short events, TDeadline deadline) const;

  // Runs an operation under the lock: once, or until it no longer waits for the socket.
  TOutcome Attempt(const TOperation& operation);
  TOutcome Complete(const TOperation& operation, TDeadline deadline);

  static TOperation Writing(const TByteSpan& bytes);
  static TOperation Reading(const std::span<uint8_t>& buffer);
  static int SendCloseNotify(SSL* session);
  static TByteSpan LimitedToOneCall(TByteSpan bytes);
  static TOutcome SocketFailure(int code);

  // These record the error, if there is one, and give the result of the call that they are named after.
  bool Check(const TOutcome& outcome);
  int EndSend(const TOutcome& outcome);
  int EndRecv(const TOutcome& outcome);
  bool EndShutdown(bool bidirectional, TDeadline deadline);

 private:
  bool OpenSession(TTcpStream& socket, const TTlsOptions& options, bool verify);
  bool Handshake();
  bool FailToSetUp();

  mutable std::recursive_mutex FLock;
  TTcpStream* FSocket = nullptr;
  TSsl FSession;
  TTlsError FLastError;
  TTlsError FLastRecvError;
};

// What makes the handler of each new TTlsStream. Returns the factory that it replaces.
using TTlsHandlerFactory = std::unique_ptr<TTlsSocketHandler> (*)();
TTlsHandlerFactory SetDefaultTlsHandlerFactory(TTlsHandlerFactory factory);

class ETlsError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// A socket with the default handler, as a stream. Failures raise ETlsError, and so does an end of the input
// that the peer has not announced. Threads may share it as far as they may share its handler.
class TTlsStream : public TStream {
 public:
  static TTlsStream Connect(TTcpStream socket, const std::string& host, const TTlsOptions& options = {});
  static TTlsStream Accept(TTcpStream socket, const TTlsOptions& options);

  TTcpStream& Socket() const { return *FSocket; }
  TTlsSocketHandler& Handler() const { return *FHandler; }

  size_t Read(std::span<uint8_t> buffer) override;
  size_t Write(TByteSpan bytes) override;

 private:
  explicit TTlsStream(TTcpStream socket);

  std::unique_ptr<TTcpStream> FSocket;
  std::unique_ptr<TTlsSocketHandler> FHandler;
};

}  // namespace kiv
