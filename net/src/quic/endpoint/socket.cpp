/*
 * Moves datagrams between a UDP socket and the endpoint with few system calls. On the way in, a
 * message that the system joined is split into views of FBuffer; on the way out, TQuicBatch
 * collects datagrams of equal size and SendBatch passes them on in one call, or one by one where
 * that fails.
 */
#include "quic/endpoint/socket.h"

#include <netinet/udp.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace kivquic {
namespace {

// Room for a whole flow-control window, which a peer may send in one burst. The system may grant less.
constexpr int SocketBufferSize = 4 * 1024 * 1024;

constexpr size_t MaxBatchBytes = 65000;

// The result is ignored, because the socket works without any of these options, only less well.
void SetOption(int socket, int level, int option, int value) {
  setsockopt(socket, level, option, &value, sizeof value);
}

#ifdef UDP_GRO

void AllowJoinedDatagrams(int socket) { SetOption(socket, IPPROTO_UDP, UDP_GRO, 1); }

// The size of each of the datagrams that the system has joined into this message; 0 if it is just one.
size_t SegmentSizeOf(const msghdr& message) {
  const cmsghdr* header = CMSG_FIRSTHDR(&message);
  int size = 0;
  if (header && header->cmsg_level == IPPROTO_UDP && header->cmsg_type == UDP_GRO)
    std::memcpy(&size, CMSG_DATA(header), sizeof size);
  return size;
}

#else

void AllowJoinedDatagrams(int) {}
size_t SegmentSizeOf(const msghdr&) { return 0; }

#endif

void ForEachSegment(TByteSpan data, size_t segmentSize, auto action) {
  // With 3,000 bytes and a size of 1,200 the pieces are 1,200, 1,200 and 600. A size of 0 would
  // never end for data that is not empty.
  for (size_t offset = 0; offset < data.size(); offset += segmentSize) {
    action(data.subspan(offset, std::min(segmentSize, data.size() - offset)));
  }
}

}  // namespace

TQuicSocket::TQuicSocket(const TQuicAddress& address)
    : FDescriptor(socket(address.Family(), SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
  const int socket = FDescriptor.Get();
  TQuicAddress bound;
  socklen_t size = sizeof bound;
  if (!FDescriptor || bind(socket, address.Raw(), address.Size()) != 0 ||
      getsockname(socket, bound.Raw(), &size) != 0) {
    // The message is fetched first, since later calls could change errno.
    const std::string reason = std::generic_category().message(errno);
    throw EQuicError(qecInternal, "Cannot bind to " + address.Host() + " port " +
                                      std::to_string(address.Port()) + ": " + reason);
  }
  // The port is the one the system reports, which matters when port 0 asked it to choose.
  FPort = bound.Port();
  FGsoEnabled = QuicGsoAvailable(socket);
  SetOption(socket, SOL_SOCKET, SO_RCVBUF, SocketBufferSize);
  SetOption(socket, SOL_SOCKET, SO_SNDBUF, SocketBufferSize);
  AllowJoinedDatagrams(socket);
}

bool TQuicSocket::WaitReadable(int timeout) const {
  pollfd request{.fd = FDescriptor.Get(), .events = POLLIN};
  return poll(&request, 1, timeout) > 0;
}

void TQuicSocket::StopReceiving() { shutdown(FDescriptor.Get(), SHUT_RD); }

std::span<const TByteSpan> TQuicSocket::Receive(TQuicAddress& sender) {
  iovec content{FBuffer.data(), FBuffer.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))]{};
  msghdr message{.msg_name = sender.Raw(),
                 .msg_namelen = sizeof sender,
                 .msg_iov = &content,
                 .msg_iovlen = 1,
                 .msg_control = control,
                 .msg_controllen = sizeof control};
  const ssize_t size = recvmsg(FDescriptor.Get(), &message, 0);
  // An error, an empty queue and an empty datagram all answer none, so the data below has at least
  // one byte.
  if (size < 1) return {};

  const TByteSpan data = TByteSpan(FBuffer).first(size);
  const size_t segmentSize = SegmentSizeOf(message);
  FReceived.clear();
  ForEachSegment(data, segmentSize > 0 ? segmentSize : data.size(),
                 [&](TByteSpan datagram) { FReceived.push_back(datagram); });
  return FReceived;
}

void TQuicSocket::SendDatagram(const TQuicAddress& address, TByteSpan datagram) {
  sendto(FDescriptor.Get(), datagram.data(), datagram.size(), 0, address.Raw(), address.Size());
}

void TQuicSocket::SendBatch(const TQuicAddress& address, TByteSpan data, size_t segmentSize) {
  if (FGsoEnabled && data.size() > segmentSize) {
    // A failure turns joined sending off for the life of the socket, and this batch still goes out
    // below.
    FGsoEnabled = QuicSendSegments(FDescriptor.Get(), address, data, segmentSize);
    if (FGsoEnabled) return;
  }
  ForEachSegment(data, segmentSize, [&](TByteSpan datagram) { SendDatagram(address, datagram); });
}

void TQuicBatch::Add(TByteSpan datagram) {
  // All but the last datagram of a batch must have the same size, so a larger one starts a new
  // batch and a smaller one ends the current one.
  if (datagram.size() > FSegmentSize) Send();
  if (FBuffer.empty()) FSegmentSize = datagram.size();
  kiv::Append(FBuffer, datagram);

  // Full means that one more would not fit. At 1,200 bytes each, the byte limit allows 54, as 55
  // would take 66,000; QuicMaxSegments may end the batch sooner.
  const bool full = FBuffer.size() + FSegmentSize > std::min(MaxBatchBytes, QuicMaxSegments * FSegmentSize);
  if (full || datagram.size() < FSegmentSize) Send();
}

void TQuicBatch::Send() {
  if (!FBuffer.empty()) FSocket.SendBatch(FAddress, FBuffer, FSegmentSize);
  FBuffer.clear();
}

}  // namespace kivquic
