/*
 * Provides an OpenSSL BIO that passes a session's output to a socket through send. The socket
 * number travels in the BIO's data pointer.
 */
#include "tls/socketbio.h"

#include <sys/socket.h>

#include <cerrno>

namespace kiv {
namespace {

int Write(BIO* bio, const char* bytes, int size) {
  const TOpenSSL& ssl = OpenSSL();
  const auto socket = static_cast<int>(reinterpret_cast<intptr_t>(ssl.BIO_get_data(bio)));
  ssl.BIO_clear_retry_flags(bio);
  const ssize_t count = send(socket, bytes, size, MSG_NOSIGNAL);
  // The retry flag makes OpenSSL report SSL_ERROR_WANT_WRITE instead of a failure, so the write is
  // tried again.
  if (count < 0 && (errno == EAGAIN || errno == EINTR)) ssl.BIO_set_retry_write(bio);
  return static_cast<int>(count);
}

// OpenSSL flushes its output during a handshake and takes 0 for a failure.
long Control(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH; }

const BIO_METHOD* NewMethod() {
  const TOpenSSL& ssl = OpenSSL();
  BIO_METHOD* method = ssl.BIO_meth_new(BIO_TYPE_SOURCE_SINK, "socket writer");
  if (!method) throw std::bad_alloc();
  ssl.BIO_meth_set_write(method, Write);
  ssl.BIO_meth_set_ctrl(method, Control);
  return method;
}

}  // namespace

TBio NewSocketWriter(int socket) {
  // Created once, on first use, and shared by all these BIOs, so it is never freed.
  static const BIO_METHOD* const method = NewMethod();
  const TOpenSSL& ssl = OpenSSL();
  TBio bio(ssl.BIO_new(method));
  if (bio) {
    ssl.BIO_set_data(bio.get(), reinterpret_cast<void*>(intptr_t{socket}));
    // OpenSSL refuses to write to a BIO that is not marked as initialized.
    ssl.BIO_set_init(bio.get(), 1);
  }
  return bio;
}

}  // namespace kiv
