#include <kiv/socket/tcp.h>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kiv/core/ticks.h>

namespace kiv {
namespace {

using TAddressList = THandle<addrinfo, freeaddrinfo>;

TAddressList Resolve(std::string_view host, uint16_t port) {
  const addrinfo hints{.ai_flags = AI_NUMERICSERV, .ai_socktype = SOCK_STREAM};
  addrinfo* list = nullptr;
  if (Contains(host, '\0') ||
      getaddrinfo(std::string(host).c_str(), std::to_string(port).c_str(), &hints, &list) != 0) {
    throw ESocketError(Format("find the host \"%s\"", host), EHOSTUNREACH);
  }
  return TAddressList(list);
}

TDescriptor OpenSocket(const addrinfo& address) {
  return TDescriptor(socket(address.ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

void SwitchOn(const TDescriptor& socket, int level, int option) {
  const int on = 1;
  setsockopt(socket.Get(), level, option, &on, sizeof on);
}

// Returns 0, or the reason why there is no connection.
int ConnectSocket(const TDescriptor& socket, const addrinfo& address, int timeout) {
  if (connect(socket.Get(), address.ai_addr, address.ai_addrlen) == 0) return 0;
  if (errno != EINPROGRESS && errno != EINTR) return errno;
  if (!WaitForSocket(socket.Get(), POLLOUT, timeout)) return ETIMEDOUT;
  int error = 0;
  socklen_t size = sizeof error;
  return getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 ? error : errno;
}

bool ShouldRetry(int error) { return error == EAGAIN || error == EINTR; }

// Repeats a call of recv or send until it has done something.
template <class TCall>
size_t Transfer(std::string_view action, int socket, short events, int timeout, TCall call) {
  for (;;) {
    if (const ssize_t count = call(); count >= 0) return count;
    if (!ShouldRetry(errno)) throw ESocketError(action, errno);
    if (!WaitForSocket(socket, events, timeout)) throw ESocketError(action, ETIMEDOUT);
  }
}

}  // namespace

ESocketError::ESocketError(std::string_view action, int code)
    : EStreamError(Format("Cannot %s: %s", action, std::generic_category().message(code))), FCode(code) {}

bool WaitForSocket(int socket, short events, int timeout) {
  const int64_t deadline = TickMilliseconds() + timeout;
  pollfd request{.fd = socket, .events = events};
  for (;;) {
    const int64_t left = timeout > 0 ? std::max<int64_t>(deadline - TickMilliseconds(), 0) : -1;
    if (const int ready = poll(&request, 1, static_cast<int>(left)); ready >= 0) return ready > 0;
    if (errno != EINTR) throw ESocketError("wait for a socket", errno);
  }
}

TTcpStream::TTcpStream(TDescriptor socket) : FSocket(std::move(socket)) {
  fcntl(Handle(), F_SETFL, fcntl(Handle(), F_GETFL) | O_NONBLOCK);
  SwitchOn(FSocket, IPPROTO_TCP, TCP_NODELAY);
}

TTcpStream TTcpStream::Connect(std::string_view host, uint16_t port, int timeout) {
  const TAddressList addresses = Resolve(host, port);
  int error = 0;
  for (const addrinfo* address = addresses.get(); address != nullptr; address = address->ai_next) {
    TDescriptor socket = OpenSocket(*address);
    error = socket ? ConnectSocket(socket, *address, timeout) : errno;
    if (error == 0) return TTcpStream(std::move(socket));
  }
  throw ESocketError(Format("connect to %s:%d", host, port), error);
}

size_t TTcpStream::Read(std::span<uint8_t> buffer) {
  if (buffer.empty()) return 0;
  return Transfer("receive", Handle(), POLLIN, IOTimeout,
                  [&] { return recv(Handle(), buffer.data(), buffer.size(), 0); });
}

size_t TTcpStream::Write(TByteSpan bytes) {
  return Transfer("send", Handle(), POLLOUT, IOTimeout,
                  [&] { return send(Handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL); });
}

TTcpServer::TTcpServer(std::string_view host, uint16_t port) {
  const TAddressList address = Resolve(host, port);
  FSocket = OpenSocket(*address);
  if (FSocket) SwitchOn(FSocket, SOL_SOCKET, SO_REUSEADDR);

  int pair[2];
  if (!FSocket || bind(FSocket.Get(), address->ai_addr, address->ai_addrlen) != 0 ||
      listen(FSocket.Get(), SOMAXCONN) != 0 ||
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    const int error = errno;
    throw ESocketError(Format("listen on %s:%d", host, port), error);
  }
  FStopSignal.Reset(pair[0]);
  FStopTrigger.Reset(pair[1]);
}

uint16_t TTcpServer::Port() const {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  getsockname(FSocket.Get(), reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                             : reinterpret_cast<sockaddr_in&>(address).sin_port);
}

std::optional<TTcpStream> TTcpServer::Accept() {
  for (;;) {
    pollfd requests[] = {{.fd = FStopSignal.Get(), .events = POLLIN},
                         {.fd = FSocket.Get(), .events = POLLIN}};
    if (poll(requests, 2, -1) < 0 && errno != EINTR) throw ESocketError("wait for a connection", errno);
    if (requests[0].revents != 0) return std::nullopt;

    TDescriptor socket(accept4(FSocket.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (socket) return TTcpStream(std::move(socket));
    if (!ShouldRetry(errno) && errno != ECONNABORTED) throw ESocketError("accept a connection", errno);
  }
}

void TTcpServer::Stop() { shutdown(FStopTrigger.Get(), SHUT_WR); }

}  // namespace kiv
